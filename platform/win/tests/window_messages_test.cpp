// Messages to windows: sending within and across threads (re-entrant delivery), time-outs and
// hung windows on the virtual clock, posting, the default procedure and subclass chains.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <optional>
#include <thread>

#include "platform/win/tests/window_fixture.h"
#include "platform/win/window.h"
#include "platform/win/window_messages.h"

namespace {

using namespace vl::win;
using namespace std::chrono_literals;
using vl::win::testing::Make;
using vl::win::testing::PumpingThread;
using vl::win::testing::WindowTest;

// Numbers from WM_USER up belong to the window class, so these two cannot be mistaken for system
// messages such as WM_CREATE that the same procedures receive.
constexpr UINT kAsk = WM_USER + 1;
constexpr UINT kCallBack = WM_USER + 2;

// Lines of what happened, in order, from any thread.
class Trace {
public:
    // Procedures on a peer's thread and on the main thread add to the same trace, so the lock
    // keeps the lines whole and in one order.
    void Add(std::string line) {
        std::lock_guard lock(mutex_);
        lines_.push_back(std::move(line));
    }
    // Empties the trace as it hands it over, so each check sees only what happened since the check
    // before.
    std::vector<std::string> Take() {
        std::lock_guard lock(mutex_);
        return std::exchange(lines_, {});
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

// A hidden window with its own procedure, made on the calling thread (class "Proc" + a number);
// the procedure sees every message but WM_NCCREATE.
HWND MakeWithProc(WindowProc proc, HWND parent = 0) {
    // Peer threads call this as well as the main one. The count runs on across tests, giving
    // Proc1, Proc2 and so on, so a new window never gets the procedure of an earlier one.
    static std::atomic<int> counter{0};
    const std::u16string name = u"Proc" + vl::text::U16(std::to_string(++counter));
    // Several procedures here answer 0 to what they do not handle, and 0 to WM_NCCREATE would stop
    // the creation. The same 0 to WM_CREATE lets it go on, so only the first message needs the
    // default procedure.
    RegisterClass({name, [proc](HWND h, UINT m, WPARAM w, LPARAM l) {
                       return m == WM_NCCREATE ? DefWindowProc(h, m, w, l) : proc(h, m, w, l);
                   }});
    return CreateWindow({.className = name, .style = parent ? WS_CHILD : 0, .parent = parent});
}

using WindowMessages = WindowTest;

TEST_F(WindowMessages, SendMessageRunsOnTheWindowsThreadWhileTheSenderWaits) {
    // The procedure answers with the id of the thread it runs on, so the result itself shows where
    // the message was handled.
    const HWND mine = MakeWithProc(
        [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return LRESULT(CurrentThreadId()); });
    EXPECT_EQ(SendMessage(mine, kAsk, 0, 0), LRESULT(CurrentThreadId())) << "a direct call";

    PumpingThread peer([] {
        return MakeWithProc([](HWND, UINT m, WPARAM w, LPARAM) -> LRESULT {
            return m == kAsk ? LRESULT(CurrentThreadId() + w) : 0;
        });
    });
    // The 5 goes over as wParam and comes back added to the peer's id, so argument and result are
    // both seen to cross the threads.
    EXPECT_EQ(SendMessage(peer.window(), kAsk, 5, 0), LRESULT(peer.id() + 5));
    EXPECT_EQ(SendMessage(0x7FFFFFF0, kAsk, 0, 0), 0) << "not a window";
    DestroyWindow(mine);
}

TEST_F(WindowMessages, AWaitingSenderServesMessagesSentBackButNotItsPostedOnes) {
    // Declared before the peer so that it outlives it: locals are destroyed in reverse order, and
    // the peer's destructor joins the thread whose procedure writes here.
    Trace trace;
    const HWND mine = MakeWithProc([&](HWND, UINT m, WPARAM w, LPARAM) -> LRESULT {
        if (m == kCallBack) trace.Add("main: called back " + std::to_string(w));
        if (m == WM_USER + 9) trace.Add("main: posted");
        return 0;
    });
    PumpingThread peer([&] {
        return MakeWithProc([&, mine](HWND, UINT m, WPARAM w, LPARAM) -> LRESULT {
            if (m != kAsk) return 0;
            trace.Add("peer: in " + std::to_string(w));
            // The main thread is inside its own SendMessage for ask 3 at this point. This call can
            // return only because that wait also serves messages sent to the waiting thread;
            // otherwise each thread would wait for the other.
            if (w == 3) SendMessage(mine, kCallBack, w, 0);  // back into the waiting thread
            trace.Add("peer: out " + std::to_string(w));
            return LRESULT(w * 10);
        });
    });
    // Posted before everything else yet expected last: it stays in the queue throughout the wait
    // in SendMessage and runs only in DoEvents.
    PostMessage(mine, WM_USER + 9, 0, 0);
    SendNotifyMessage(peer.window(), kAsk, 1, 0);  // queued without waiting, in order
    SendNotifyMessage(peer.window(), kAsk, 2, 0);
    // The answer is 3 * 10. The two notifications were sent earlier, so the peer finishes both
    // before it starts on this one.
    EXPECT_EQ(SendMessage(peer.window(), kAsk, 3, 0), 30);
    EXPECT_EQ(trace.Take(),
              (std::vector<std::string>{"peer: in 1", "peer: out 1", "peer: in 2", "peer: out 2",
                                        "peer: in 3", "main: called back 3", "peer: out 3"}));
    DoEvents();
    EXPECT_EQ(trace.Take(), std::vector<std::string>{"main: posted"});
    DestroyWindow(mine);
}

TEST_F(WindowMessages, SendMessageTimeoutOnTheVirtualClock) {
    ScopedVirtualClock clock;
    Trace trace;
    PumpingThread peer([&] {
        return MakeWithProc([&](HWND, UINT m, WPARAM w, LPARAM) -> LRESULT {
            if (m != kAsk) return 0;
            trace.Add("ran " + std::to_string(w));
            return LRESULT(CurrentThreadId());
        });
    });

    // A window whose thread pumps answers, on its own thread, without the clock moving.
    const auto answered = SendMessageTimeout(peer.window(), kAsk, 1, 0, SMTO_ABORTIFHUNG, 1000);
    EXPECT_EQ(answered.status, SendStatus::Delivered);
    EXPECT_EQ(answered.result, LRESULT(peer.id()));
    EXPECT_EQ(trace.Take(), std::vector<std::string>{"ran 1"});

    peer.Hang();
    // The peer last pumped when Hang took hold, and the clock has stood still until here. 4999 ms
    // is one short of the limit and the next 1 ms makes exactly 5000, which already counts as
    // hung.
    clock->Advance(4999ms);
    EXPECT_FALSE(IsThreadHung(peer.id())) << "not yet 5 s without pumping";
    clock->Advance(1ms);
    EXPECT_TRUE(IsThreadHung(peer.id()));

    const auto before = Now();
    EXPECT_EQ(SendMessageTimeout(peer.window(), kAsk, 2, 0, SMTO_ABORTIFHUNG, 1000).status,
              SendStatus::Hung);
    EXPECT_EQ(Now(), before) << "abort if hung: at once";

    clock->SetAutoAdvance(true);  // nothing else will happen: the wait jumps to its deadline
    EXPECT_EQ(SendMessageTimeout(peer.window(), kAsk, 3, 0, SMTO_NORMAL, 1000).status,
              SendStatus::TimedOut);
    EXPECT_EQ(Now() - before, 1000ms) << "otherwise after the time-out";
    clock->SetAutoAdvance(false);

    peer.Resume();
    InvokeOnThread(peer.id(), [] {});  // the peer has pumped past where the messages were
    // Had ask 2 or ask 3 stayed queued, the peer would have run it on resuming and left "ran 2" or
    // "ran 3" here.
    EXPECT_EQ(trace.Take(), std::vector<std::string>{}) << "timed-out messages are withdrawn";
    EXPECT_FALSE(IsThreadHung(peer.id()));
}

// The virtual clock goes on from where the real one stood: a thread that stopped pumping a moment
// before has 5 s to go, whatever the machine's uptime.
TEST_F(WindowMessages, AThreadThatStoppedPumpingJustBeforeAVirtualClockCameIsNotHungYet) {
    PumpingThread peer([] { return MakeWithProc(DefWindowProc); });
    // The order matters: the peer stops under the real clock and the virtual one comes only
    // afterwards, so the time of its last pump was taken before the switch.
    peer.Hang();
    ScopedVirtualClock clock(VirtualTime::AutoAdvance);
    EXPECT_FALSE(IsThreadHung(peer.id()));
    const auto before = Now();
    EXPECT_EQ(SendMessageTimeout(peer.window(), kAsk, 0, 0, SMTO_ABORTIFHUNG, 100).status,
              SendStatus::TimedOut);
    EXPECT_EQ(Now() - before, 100ms) << "waited for, not given up on at once";
    // The timed-out send already used up 100 ms, and 4900 more make the 5000 at which the thread
    // counts as hung.
    clock->Advance(4900ms);
    EXPECT_TRUE(IsThreadHung(peer.id()));
}

TEST_F(WindowMessages, APauseThatDoesNotPumpHoldsMessagesSentToItsThreadUntilItEnds) {
    ScopedVirtualClock clock;
    // Empty means the message has not run yet. The window belongs to the main thread, so its
    // procedure writes this on the same thread that reads it, and no lock is needed.
    std::optional<std::uint32_t> ranAt;
    const HWND mine = MakeWithProc([&](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
        if (m == kAsk) ranAt = TickCount();
        return 0;
    });
    DoEvents();  // pumped once on this clock
    const std::uint32_t started = TickCount();
    const ThreadId self = CurrentThreadId();
    // Worked out after the other thread's Advance, the end would lie 12 s from the start, and
    // nothing would move the clock that far.
    const auto pauseEnds = Now() + 6s;  // fixed before the other thread can move the clock
    std::thread user([&] {
        // It has to be a send that does not wait. SendMessage would wait for the main thread,
        // which does not pump while it sleeps, and the Advance that ends the sleep would never be
        // reached.
        SendNotifyMessage(mine, kAsk, 0, 0);
        clock->Advance(6s);  // ends the pause
        EXPECT_TRUE(IsThreadHung(self)) << "6 s without pumping";
    });
    SleepUntil(pauseEnds);
    // Joined before DoEvents, because the other thread's hung check needs the main thread not to
    // have pumped since the clock moved.
    user.join();
    EXPECT_FALSE(ranAt) << "the pause did not pump";
    DoEvents();
    ASSERT_TRUE(ranAt);
    EXPECT_EQ(*ranAt - started, 6000u);
    EXPECT_FALSE(IsThreadHung(self));
    DestroyWindow(mine);
}

TEST_F(WindowMessages, CopyDataSentToAnotherThreadArrivesAsACopy) {
    // The peer's thread writes these three and the main thread reads them without a lock. That
    // relies on SendMessage returning only after the procedure has finished.
    std::vector<std::byte> received;
    const void* seenAt = nullptr;
    std::uintptr_t seenTag = 0;
    PumpingThread peer([&] {
        return MakeWithProc([&](HWND, UINT m, WPARAM, LPARAM l) -> LRESULT {
            if (m != WM_COPYDATA) return 0;
            const auto& record = *reinterpret_cast<const COPYDATASTRUCT*>(l);
            const auto* bytes = static_cast<const std::byte*>(record.lpData);
            // The bytes are taken out during the message, since lpData is good only until the
            // procedure returns.
            received.assign(bytes, bytes + record.cbData);
            seenAt = record.lpData;
            seenTag = record.dwData;
            return 1;
        });
    });
    std::vector<std::byte> record(2064);
    // Cut to a byte, i * 7 takes 256 different values before it repeats (i = 37 gives 259, stored
    // as 3), so bytes copied from a slightly wrong offset would not match.
    for (std::size_t i = 0; i < record.size(); ++i)
        record[i] = std::byte(i * 7);
    const COPYDATASTRUCT cds{0, std::uint32_t(record.size()), record.data()};
    EXPECT_EQ(SendMessage(peer.window(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)), 1);
    EXPECT_EQ(received, record);
    // Both threads share one address space, so equal bytes alone would not prove a copy; the
    // different address does.
    EXPECT_NE(seenAt, record.data());
    EXPECT_EQ(seenTag, 0u);
    // A post returns before the receiver has read anything, by which time the buffer behind lpData
    // could be gone.
    EXPECT_FALSE(PostMessage(peer.window(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)))
        << "WM_COPYDATA is only ever sent";
}

TEST_F(WindowMessages, ChangesToAnotherThreadsWindowDoNotWaitForIt) {
    Trace trace;
    PumpingThread peer([&] {
        return MakeWithProc([&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == WM_SHOWWINDOW) trace.Add(w ? "shown" : "hidden");
            // The low word of WM_SIZE's lParam is the new client width, so the move to 50 by 50 is
            // logged as "size 50".
            if (m == WM_SIZE) trace.Add("size " + std::to_string(LowWord(l)));
            return DefWindowProc(h, m, w, l);
        });
    });
    peer.Hang();
    ShowWindow(peer.window(), SW_SHOWNA);  // would never return if it waited for the peer
    MoveWindow(peer.window(), 0, 0, 50, 50);
    ShowWindow(peer.window(), SW_HIDE);
    EXPECT_EQ(trace.Take(), std::vector<std::string>{});
    peer.Resume();
    // Returns once the peer has pumped past the notices held up while it hung. Without it, the
    // check below could read the trace too early.
    InvokeOnThread(peer.id(), [] {});
    EXPECT_EQ(trace.Take(), (std::vector<std::string>{"shown", "size 50", "hidden"}));
}

TEST_F(WindowMessages, PostedMessagesWaitForTheirThreadAndGoWithTheWindow) {
    Trace trace;
    const HWND w = MakeWithProc([&](HWND, UINT m, WPARAM wp, LPARAM) -> LRESULT {
        // A line is the offset from WM_USER, a slash and wParam: WM_USER + 2 with 2 gives "2/2".
        // Lower numbers, such as those of creation and destruction, are left out.
        if (m >= WM_USER) trace.Add(std::to_string(m - WM_USER) + "/" + std::to_string(wp));
        return 0;
    });
    PostMessage(w, WM_USER + 1, 1, 0);
    PostMessage(w, WM_USER + 2, 2, 0);
    EXPECT_EQ(trace.Take(), std::vector<std::string>{});
    DoEvents();
    EXPECT_EQ(trace.Take(), (std::vector<std::string>{"1/1", "2/2"}));

    PostMessage(w, WM_USER + 3, 3, 0);
    DestroyWindow(w);
    DoEvents();
    EXPECT_EQ(trace.Take(), std::vector<std::string>{}) << "dropped with its window";
    EXPECT_FALSE(PostMessage(w, WM_USER, 0, 0));

    // With no window the message goes to the calling thread's own queue. No procedure would
    // receive it, so it is read straight from the queue with PeekMessage.
    EXPECT_TRUE(PostMessage(0, WM_USER + 4, 0, 0)) << "a thread message";
    MSG msg;
    ASSERT_TRUE(PeekMessage(msg, true));
    EXPECT_EQ(msg.hwnd, 0u);
    EXPECT_EQ(msg.message, WM_USER + 4);
}

TEST_F(WindowMessages, TheDefaultProcedure) {
    const HWND w = Make({u"A title"});
    // Room for three characters and the NUL. The 4 passed to WM_GETTEXT counts the NUL, the 3 it
    // answers does not.
    char16_t buffer[4];
    EXPECT_EQ(SendMessage(w, WM_GETTEXT, 4, reinterpret_cast<LPARAM>(buffer)), 3);
    EXPECT_EQ(std::u16string(buffer), u"A t") << "cut to fit, NUL-terminated";
    EXPECT_EQ(SendMessage(w, WM_GETTEXTLENGTH, 0, 0), 7);
    EXPECT_EQ(SendMessage(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"New")), 1);
    EXPECT_EQ(GetWindowText(w), u"New");
    EXPECT_EQ(SendMessage(w, WM_USER + 77, 1, 2), 0);
    SendMessage(w, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(w)) << "closing destroys";

    RegisterClass({u"Refuser", [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                       return m == WM_CREATE ? -1 : DefWindowProc(h, m, wp, lp);
                   }});
    EXPECT_EQ(CreateWindow({.className = u"Refuser"}), 0u) << "WM_CREATE refused";
    // A class cannot be unregistered while a window of it exists, so success here shows that the
    // refused window was destroyed.
    EXPECT_TRUE(UnregisterClass(u"Refuser")) << "and the refused window is gone";
}

TEST_F(WindowMessages, SubclassChainsCallInOrderAndLoseAnyLink) {
    Trace trace;
    const HWND w = MakeWithProc([&](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
        if (m != kAsk) return 0;
        trace.Add("base");
        return 7;
    });
    const WndProc original = GetWindowProc(w);
    // Makes a link that logs its name, passes the message on to `next` and adds 1 to the answer,
    // so the result counts the links a message went through.
    auto link = [&](std::string name) {
        return [&trace, name](HWND h, UINT m, WPARAM wp, LPARAM lp, const WndProc& next) {
            trace.Add(name);
            return CallWindowProc(next, h, m, wp, lp) + 1;
        };
    };
    // Returns the names in the order they ran, with the result as the last line.
    auto send = [&] {
        const auto result = SendMessage(w, kAsk, 0, 0);
        auto lines = trace.Take();
        lines.push_back(std::to_string(result));
        return lines;
    };

    Subclass first(w, link("first"));
    Subclass second(w, link("second"));
    // The newest link runs first, and the base's 7 gains 1 from each of the two links, giving 9.
    EXPECT_EQ(send(), (std::vector<std::string>{"second", "first", "base", "9"}));
    // `second` was installed over `first`, so its way on must now lead to the base: 7 + 1 = 8.
    first.Remove();  // the middle one
    EXPECT_EQ(send(), (std::vector<std::string>{"second", "base", "8"}));
    second.Remove();
    EXPECT_EQ(send(), (std::vector<std::string>{"base", "7"}));
    EXPECT_EQ(GetWindowProc(w), original);

    // By hand, as GWL_WNDPROC subclassing does it: keep the old procedure, pass on through it.
    Subclass third(w, link("third"));
    // With `third` installed this is its procedure and not `original`, so the hand-made one below
    // passes messages on through `third`.
    const WndProc beneath = GetWindowProc(w);
    const WndProc byHand = MakeWndProc([&](HWND h, UINT m, WPARAM wp, LPARAM lp) {
        trace.Add("by hand");
        // Adds nothing to the answer, so the 8 expected below is the base's 7 plus 1 from `third`.
        return CallWindowProc(beneath, h, m, wp, lp);
    });
    EXPECT_EQ(SetWindowProc(w, byHand), beneath);
    EXPECT_EQ(send(), (std::vector<std::string>{"by hand", "third", "base", "8"}));
    third.Remove();  // cannot be unlinked from under the hand-made one: it only passes on
    // The hand-made procedure still calls `beneath`, which now neither logs "third" nor adds its
    // 1, so the base's 7 arrives unchanged.
    EXPECT_EQ(send(), (std::vector<std::string>{"by hand", "base", "7"}));
    EXPECT_EQ(SetWindowProc(w, original), byHand);
    EXPECT_EQ(send(), (std::vector<std::string>{"base", "7"}));
    EXPECT_EQ(GetWindowProc(0x7FFFFFF0), nullptr);
    EXPECT_FALSE(Subclass(0x7FFFFFF0, link("none")).installed());
    DestroyWindow(w);
}

TEST_F(WindowMessages, RegisteredMessagesAreOneNumberPerNameWithoutRegardToCase) {
    const UINT html = RegisterWindowMessage(u"WM_HTML_GETOBJECT");
    // Registered numbers start above the range for private messages, so they cannot meet ones like
    // kAsk.
    EXPECT_GE(html, kFirstRegisteredMessage);
    EXPECT_EQ(RegisterWindowMessage(u"wm_html_getobject"), html);
    EXPECT_NE(RegisterWindowMessage(u"Another"), html);
    EXPECT_EQ(RegisterWindowMessage(u""), 0u);
}

}  // namespace
