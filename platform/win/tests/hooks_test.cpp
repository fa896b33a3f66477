// Hooks: the call-window hook sees sent messages (WM_CREATE included) and not posted ones; the
// chain and CallNextHookEx; low-level mouse hooks on their own threads, swallowing and passed
// over when hung; WinEvents delivered out of context.
#include <gtest/gtest.h>

#include <atomic>

#include "platform/win/hooks.h"
#include "platform/win/last_error.h"
#include "platform/win/tests/window_fixture.h"
#include "platform/win/win_events.h"
#include "platform/win/window_input.h"

namespace {

namespace w = vl::win;
using namespace std::chrono_literals;
using w::testing::Make;
using w::testing::PumpingThread;
using w::testing::WindowTest;

// Adds nothing to WindowTest but a suite name of its own. The hook procedures in these tests
// capture locals of the test body by reference, so each hook has to be removed before the body
// returns.
class CallWndProcHooks : public WindowTest {};

TEST_F(CallWndProcHooks, SeeSentMessagesOfTheirThreadBeforeTheProcedureAndNotPostedOnes) {
    std::vector<w::UINT> seen;
    // Installed before the window is made, otherwise WM_CREATE, which is sent while Make runs,
    // would be missed.
    const w::HHOOK hook = w::SetWindowsHookEx(
        w::WH_CALLWNDPROC,
        [&](int code, w::WPARAM fromSelf, w::LPARAM l) {
            // For this kind of hook the message itself is not in the arguments: `l` points to a
            // CWPSTRUCT holding it, and the WPARAM only says whether the sending thread is the
            // current one.
            const auto& cwp = *reinterpret_cast<const w::CWPSTRUCT*>(l);
            EXPECT_NE(fromSelf, 0u);
            // Making a window sends other messages too; keeping WM_CREATE and the WM_USER range
            // makes the expected list exact.
            if (cwp.message == w::WM_CREATE || cwp.message >= w::WM_USER)
                seen.push_back(cwp.message);
            // The handle passed is 0: the next hook is found from the one now running, not from
            // this argument.
            return w::CallNextHookEx(0, code, fromSelf, l);
        },
        w::CurrentThreadId());
    ASSERT_NE(hook, 0u);
    const w::HWND window = Make({.title = u"hooked"});
    w::SendMessage(window, w::WM_USER + 1, 0, 0);
    w::PostMessage(window, w::WM_USER + 2, 0, 0);
    // Pumps so that the posted WM_USER + 2 really is dispatched; without this its absence from
    // `seen` would prove nothing.
    w::DoEvents();
    EXPECT_EQ(seen, (std::vector<w::UINT>{w::WM_CREATE, w::WM_USER + 1}))
        << "the posted message passes by";
    EXPECT_TRUE(w::UnhookWindowsHookEx(hook));
    // A handle is good for one removal; the second fails and sets the last error.
    EXPECT_FALSE(w::UnhookWindowsHookEx(hook));
    EXPECT_EQ(w::GetLastError(), w::ERROR_INVALID_HOOK_HANDLE);
    // With the hook gone the same message as before must leave `seen` at its two entries.
    w::SendMessage(window, w::WM_USER + 1, 0, 0);
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(CallWndProcHooks, AMessageFromAnotherThreadIsMarkedSo) {
    // Three states: -1 while the hook has not seen the message, 0 if it was marked as sent by this
    // thread, 1 if by another.
    std::atomic<int> fromOther{-1};
    const w::HWND window = Make({.title = u"target"});
    const w::HHOOK hook = w::SetWindowsHookEx(
        w::WH_CALLWNDPROC,
        [&](int, w::WPARAM fromSelf, w::LPARAM l) {
            if (reinterpret_cast<const w::CWPSTRUCT*>(l)->message == w::WM_USER + 3)
                fromOther = fromSelf ? 0 : 1;
            return 0;
        },
        w::CurrentThreadId());
    std::thread sender([&] { w::SendMessage(window, w::WM_USER + 3, 0, 0); });
    // The hook runs on this thread, which owns the window, so it must pump while the sender is
    // blocked in SendMessage. Joining first would deadlock. The ten seconds only bound a failing
    // run.
    w::PumpUntil([&] { return fromOther != -1; }, w::Now() + 10s);
    sender.join();
    EXPECT_EQ(fromOther, 1);
    w::UnhookWindowsHookEx(hook);
}

// Both hooks log their name, so the order of `calls` shows the chain. The wheel event at x 99 is
// swallowed by the second hook (one entry), the first button press passes through both (two
// entries), and the last press stops at the second because `passOn` is off (one entry).
TEST(HookChains, TheLatestHookRunsFirstAndOneThatDoesNotPassOnEndsTheChain) {
    std::vector<std::string> calls;
    bool passOn = true;
    const w::HHOOK first = w::SetWindowsHookEx(
        w::WH_MOUSE_LL,
        [&](int, w::WPARAM, w::LPARAM) {
            calls.push_back("first");
            return 0;
        },
        0);
    const w::HHOOK second = w::SetWindowsHookEx(
        w::WH_MOUSE_LL,
        [&](int code, w::WPARAM wParam, w::LPARAM lParam) -> w::LRESULT {
            calls.push_back("second");
            const auto& info = *reinterpret_cast<const w::MSLLHOOKSTRUCT*>(lParam);
            if (wParam == w::WM_MOUSEWHEEL && info.pt.x == 99) return 1;  // swallowed
            // Returning 0 without calling CallNextHookEx keeps the first hook from running, yet
            // does not swallow the event: only a result other than 0 does that.
            return passOn ? w::CallNextHookEx(0, code, wParam, lParam) : 0;
        },
        0);
    w::MSLLHOOKSTRUCT event{{99, 5}, 120u << 16, 0, 0, 0};
    // True means that a hook swallowed the event, false that it goes on.
    EXPECT_TRUE(w::model::RunLowLevelMouseHooks(w::WM_MOUSEWHEEL, event));
    EXPECT_FALSE(w::model::RunLowLevelMouseHooks(w::WM_LBUTTONDOWN, event));
    passOn = false;
    EXPECT_FALSE(w::model::RunLowLevelMouseHooks(w::WM_LBUTTONDOWN, event));
    EXPECT_EQ(calls, (std::vector<std::string>{"second", "second", "first", "second"}));
    EXPECT_EQ(w::CallNextHookEx(0, 0, 0, 0), 0) << "outside a hook";
    w::UnhookWindowsHookEx(first);
    w::UnhookWindowsHookEx(second);
}

TEST(HookChains, ALowLevelHookRunsOnItsThreadAndAHungOneIsPassedOver) {
    // Atomic, as the installer thread writes them and the test thread reads them.
    std::atomic<w::ThreadId> ranOn{0};
    std::atomic<w::HHOOK> hook{0};
    PumpingThread installer([&] {
        hook = w::SetWindowsHookEx(
            w::WH_MOUSE_LL,
            [&](int, w::WPARAM, w::LPARAM) -> w::LRESULT {
                ranOn = w::CurrentThreadId();
                return 1;
            },
            0);
        // This thread needs no window, only a queue that is pumped.
        return w::HWND(0);
    });
    ASSERT_NE(hook.load(), 0u);
    EXPECT_TRUE(w::model::RunLowLevelMouseHooks(w::WM_MOUSEMOVE, {}));
    EXPECT_EQ(ranOn, installer.id());

    // The wait for a hung hook is measured on the virtual clock, which moves on by itself, so the
    // time-out costs no real time.
    w::ScopedVirtualClock clock(w::VirtualTime::AutoAdvance);
    installer.Hang();
    ranOn = 0;
    EXPECT_FALSE(w::model::RunLowLevelMouseHooks(w::WM_MOUSEMOVE, {}))
        << "after the time-out the event goes on as if the hook had let it pass";
    installer.Resume();
    // The installer must pump again before this call, since work invoked on a thread runs only
    // while that thread pumps; hence Resume comes first.
    w::InvokeOnThread(installer.id(), [&] { w::UnhookWindowsHookEx(hook); });
}

TEST(HookChains, InstallingRefusesWhatCannotBeHooked) {
    const auto noop = [](int, w::WPARAM, w::LPARAM) -> w::LRESULT { return 0; };
    // One refused call: `withProc` false passes an empty HookProc, and `error` is the last error
    // expected beside the null handle.
    struct Case {
        const char* why;
        int kind;
        bool withProc;
        w::ThreadId thread;
        LSTATUS error;
    };
    const Case cases[] = {
        {"keyboard hooks are not offered", 2, true, 0, w::ERROR_INVALID_HOOK_FILTER},
        {"no procedure", w::WH_MOUSE, false, 0, w::ERROR_INVALID_FILTER_PROC},
        {"low-level hooks are global only", w::WH_MOUSE_LL, true, w::CurrentThreadId(),
         ERROR_INVALID_PARAMETER},
        {"a thread without a queue", w::WH_CALLWNDPROC, true, 0x7FFFFFF0,
         w::ERROR_INVALID_THREAD_ID},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(
            w::SetWindowsHookEx(c.kind, c.withProc ? w::HookProc(noop) : w::HookProc(), c.thread),
            0u);
        EXPECT_EQ(w::GetLastError(), c.error);
    }
}

class WinEventHooks : public WindowTest {};

// Three focus events are raised elsewhere: one by the other window being made, one by hand with
// child 7, one with child 8. The first two arrive at the pump; the third is still waiting when the
// hook is removed and is lost.
TEST_F(WinEventHooks, FocusMovesOfOtherThreadsArriveWhenTheHookingThreadPumps) {
    struct Event {
        std::uint32_t event;
        w::HWND hwnd;
        std::int32_t object, child;
        w::ThreadId thread;
    };
    std::vector<Event> events;
    // Set before the other thread starts, so that the focus its new window takes is caught. The
    // range holds a single event, and the two zeros leave process and thread open.
    const auto hook = w::SetWinEventHook(
        w::EVENT_OBJECT_FOCUS, w::EVENT_OBJECT_FOCUS,
        [&](w::HWINEVENTHOOK, std::uint32_t e, w::HWND h, std::int32_t o, std::int32_t c,
            w::ThreadId t, std::uint32_t) {
            // Needs no lock: out of context the procedure runs on the hooking thread, inside its
            // pump.
            events.push_back({e, h, o, c, t});
        },
        0, 0, w::WINEVENT_OUTOFCONTEXT | w::WINEVENT_SKIPOWNTHREAD);
    ASSERT_NE(hook, 0u);

    PumpingThread other([] {
        w::RegisterClass({u"FocusWindow", nullptr});
        return w::CreateWindow({.className = u"FocusWindow",
                                .title = u"other",
                                .style = w::WS_VISIBLE,
                                .rect = {0, 0, 50, 50}});
    });
    // The other thread raises its events while this one waits without pumping.
    auto onOther = [&](std::function<void()> work) {
        // `done` and `work` live on this stack and are captured by reference, so the function must
        // not return before the closure has run. Waiting on a plain future dispatches no messages
        // here, which the check for empty `events` depends on.
        std::promise<void> done;
        w::PostClosure(other.id(), [&] {
            work();
            done.set_value();
        });
        done.get_future().wait();
    };
    onOther([&] { w::NotifyWinEvent(w::EVENT_OBJECT_FOCUS, other.window(), w::OBJID_CLIENT, 7); });
    EXPECT_TRUE(events.empty()) << "nothing runs before this thread pumps";
    Make({.title = u"mine"});  // a focus move on this thread: skipped
    w::SetFocus(w::FindWindow(u"TestWindow", u"mine"));
    w::DoEvents();
    // Asserted, not expected, because the lines below index both entries. A third entry would mean
    // that this thread's own focus move was not skipped.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].event, w::EVENT_OBJECT_FOCUS)
        << "the other window took the focus when made";
    EXPECT_EQ(events[0].hwnd, other.window());
    EXPECT_EQ(events[0].object, w::OBJID_CLIENT);
    EXPECT_EQ(events[0].child, w::CHILDID_SELF);
    EXPECT_EQ(events[0].thread, other.id());
    EXPECT_EQ(events[1].child, 7);

    onOther([&] { w::NotifyWinEvent(w::EVENT_OBJECT_FOCUS, other.window(), w::OBJID_CLIENT, 8); });
    EXPECT_TRUE(w::UnhookWinEvent(hook));
    w::DoEvents();
    EXPECT_EQ(events.size(), 2u) << "an event not delivered before the unhook is dropped";
    EXPECT_FALSE(w::UnhookWinEvent(hook));

    // Only delivery out of context is offered; asking for the other kind gives a null handle.
    EXPECT_EQ(w::SetWinEventHook(
                  1, 2, [](auto...) {}, 0, 0, w::WINEVENT_INCONTEXT),
              0u);
    EXPECT_EQ(w::GetLastError(), w::ERROR_INVALID_FLAGS);
    // A window can be destroyed only by the thread that made it.
    w::InvokeOnThread(other.id(), [&] { w::DestroyWindow(other.window()); });
}

}  // namespace
