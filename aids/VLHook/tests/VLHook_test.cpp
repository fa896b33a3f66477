// The hook library: message names, the mouse hook with its Message event, the wheel flag and
// thread 0 refused, window subclassing with BeforeMessage and AfterMessage, and chains (of hooks
// and of window procedures) that stay whole when one link goes or has nobody to report to.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "aids/VLHook/clsMessageHook.h"
#include "aids/VLHook/clsWindowHook.h"
#include "aids/VLHook/mdlMain.h"
#include "platform/com/apartment.h"
#include "platform/com/creation.h"
#include "platform/com/invoke.h"
#include "platform/testing/dispatch_event_log.h"
#include "platform/win/hooks.h"
#include "platform/win/message_queue.h"
#include "platform/win/window.h"

namespace vlhook_test {
namespace {

namespace com = vl::com;
namespace hook = vl::vlhook;
namespace win = vl::win;
using Log = vl::testing::DispatchEventLog;

// Gives each test recording windows, short forms of the hook calls and a single-threaded
// apartment. Everything runs on the test thread: the hooks are set on it, the windows belong to
// it, and the events arrive before the call that caused them returns.
class HookLibrary : public ::testing::Test {
protected:
    // The test windows' procedure records what reaches it and answers 42.
    void SetUp() override {
        current = this;
        win::RegisterClass({.name = u"VlHookTestWindow",
                            .proc = [](win::HWND, win::UINT message, win::WPARAM w,
                                       win::LPARAM l) -> win::LRESULT {
                                // The procedure captures nothing and reaches the running test
                                // through the static current, which must therefore be set while a
                                // test window exists.
                                current->received.push_back({message, w, l});
                                return 42;
                            }});
    }
    void TearDown() override {
        // The flag belongs to the process, not to a test object, so a test that stopped early
        // would otherwise leave the wheel swallowed for the next one.
        hook::SetWheelFlag(false);
        // Destroying a window can still send it messages, and its procedure uses current, so the
        // windows go first.
        windows.clear();
        current = nullptr;
    }
    static inline HookLibrary* current = nullptr;

    win::HWND NewWindow() {
        windows.emplace_back(win::CreateWindow({.className = u"VlHookTestWindow"}));
        // Creating a window can send it messages too; they are dropped so that a test counts only
        // what it sends.
        received.clear();
        return windows.back().get();
    }
    static com::ComPtr<hook::clsMessageHook> NewMessageHook() {
        return com::Make<hook::clsMessageHook>();
    }
    static com::ComPtr<hook::clsWindowHook> NewWindowHook() {
        return com::Make<hook::clsWindowHook>();
    }
    static LONG HookThisThread(hook::clsMessageHook& h, enumEmpToolsHookTypes kind = eethtMouse) {
        LONG thread = static_cast<LONG>(win::CurrentThreadId()), id = 0;
        EXPECT_EQ(h.Hook(kind, &thread, &id), S_OK);
        return id;
    }
    // The HRESULT is S_OK even when nothing was subclassed, so the outcome is taken from the out
    // parameter.
    static bool Start(hook::clsWindowHook& h, win::HWND hwnd) {
        VARIANT_BOOL started = VARIANT_FALSE;
        EXPECT_EQ(h.StartHooking(static_cast<LONG>(hwnd), &started), S_OK);
        return started != VARIANT_FALSE;
    }
    static bool Stop(hook::clsWindowHook& h) {
        VARIANT_BOOL stopped = VARIANT_FALSE;
        EXPECT_EQ(h.StopHooking(&stopped), S_OK);
        return stopped != VARIANT_FALSE;
    }
    // A mouse message through this thread's WH_MOUSE hooks; true when discarded.
    static bool Mouse(win::UINT message) {
        return win::model::RunMouseHooks(win::CurrentThreadId(), message, {});
    }

    struct Received {
        win::UINT message;
        win::WPARAM wParam;
        win::LPARAM lParam;
    };
    std::vector<Received> received;
    std::vector<win::ScopedWindow> windows;
    com::ScopedApartment apartment{com::ApartmentKind::SingleThreaded};
};

// The class is made by ProgID and called through IDispatch, as a late-bound host does it, so
// registration, name lookup and the conversion of the result are covered as well.
TEST_F(HookLibrary, MessageNamesFromTheTableAndUnknownNumbersInHexadecimal) {
    ASSERT_EQ(com::RegisterServer(VLHOOK_MODULE), S_OK);
    com::ComPtr<IDispatch> functions;
    ASSERT_EQ(com::CoCreate(u"VLHook.clsGlobalMultiUseFunctions", functions), S_OK);
    DISPID id = 0;
    ASSERT_EQ(com::GetDispId(functions.get(), u"GetWMMessageName", id), S_OK);
    // The numbers are mostly decimal and the unknown ones come back in hexadecimal: 4660 is
    // 0x1234, and 1127, one past the known 1126, is 0x467.
    const std::pair<LONG, std::u16string> cases[] = {
        {522, u"WM_MOUSEWHEEL"},
        {4, u"UNKNOWN MESSAGE : 4"},
        {1024, u"WM_PSD_PAGESETUPDLG"},
        {4660, u"UNKNOWN MESSAGE : 1234"},
        {-1, u"UNKNOWN MESSAGE : FFFFFFFF"},
        {0, u"WM_NULL"},
        {1126, u"WM_CHOOSEFONT_SETFLAGS"},
        {1127, u"UNKNOWN MESSAGE : 467"},
        {0x2B, u"WM_DRAWITEM"},
    };
    for (const auto& [number, name] : cases) {
        com::Variant result;
        ASSERT_EQ(com::CallMethod(functions.get(), id, {com::Variant(number)}, &result), S_OK);
        EXPECT_EQ(result.ToString(), name) << number;
    }
}

// One handler serves both halves: cancel is false for the button press, which passes, and true for
// the release, which is discarded.
TEST_F(HookLibrary, TheMouseHookReportsEachMessageAndItsHandlerMayDiscardIt) {
    auto h = NewMessageHook();
    Log log(h.get(), IID___clsMessageHook);
    bool cancel = false;
    log.handler = [&](DISPID, DISPPARAMS& params) {
        // Argument 3 is the by-reference cancel, after code, wParam and lParam in the order
        // RaiseMessage gives them.
        if (cancel) *Log::Arg(params, 3).pboolVal = VARIANT_TRUE;
    };
    // Any kind asked for gives a mouse hook.
    const LONG id = HookThisThread(*h, eethtKeyboard);
    ASSERT_GT(id, 0);
    LONG reported = 0;
    ASSERT_EQ(h->get_HookID(&reported), S_OK);
    EXPECT_EQ(reported, id);

    EXPECT_FALSE(Mouse(win::WM_LBUTTONDOWN));
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0].args[0].lVal, win::HC_ACTION);
    EXPECT_EQ(log.events[0].args[1].lVal, LONG(win::WM_LBUTTONDOWN));
    cancel = true;
    EXPECT_TRUE(Mouse(win::WM_LBUTTONUP));

    // Hooking again replaces the hook; unhooked, nothing is reported.
    const LONG again = HookThisThread(*h);
    EXPECT_GT(again, 0);
    // A new handle shows that Hook let the first hook go and installed another, rather than
    // answering with the old one.
    EXPECT_NE(again, id);
    ASSERT_EQ(h->UnHook(), S_OK);
    ASSERT_EQ(h->get_HookID(&reported), S_OK);
    EXPECT_EQ(reported, 0);
    log.events.clear();
    EXPECT_FALSE(Mouse(win::WM_LBUTTONDOWN));
    EXPECT_TRUE(log.events.empty());
}

TEST_F(HookLibrary, AHookForEveryThreadOfTheDesktopIsRefused) {
    auto h = NewMessageHook();
    // id starts at -1, so the 0 afterwards must have been written by Hook. A refusal is no error:
    // the result is S_OK, the handle 0, and no object becomes active.
    LONG thread = 0, id = -1;
    ASSERT_EQ(h->Hook(eethtMouse, &thread, &id), S_OK);
    EXPECT_EQ(id, 0);
    ASSERT_EQ(h->Hook(eethtMouse, nullptr, &id), S_OK);  // the thread left out
    EXPECT_EQ(id, 0);
    EXPECT_FALSE(hook::ActiveMessageHook());
}

TEST_F(HookLibrary, TheWheelFlagSwallowsTheWheelAndNothingElse) {
    auto h = NewMessageHook();
    Log log(h.get(), IID___clsMessageHook);
    ASSERT_GT(HookThisThread(*h), 0);
    // The flag is set through a window hook that subclasses no window, since it is state the whole
    // library shares.
    auto w = NewWindowHook();
    EXPECT_FALSE(Mouse(win::WM_MOUSEWHEEL)) << "the flag is off";
    ASSERT_EQ(w->put_IsVocaline(VARIANT_TRUE), S_OK);
    for (const win::UINT message :
         {win::WM_MOUSEMOVE, win::WM_LBUTTONDOWN, win::WM_RBUTTONUP, win::WM_MBUTTONDOWN})
        EXPECT_FALSE(Mouse(message)) << message;
    EXPECT_TRUE(Mouse(win::WM_MOUSEWHEEL));
    // One wheel turn with the flag off, four other messages and one swallowed wheel turn make six.
    EXPECT_EQ(log.ids().size(), 6u) << "Message is raised for the wheel too";
    ASSERT_EQ(w->put_IsVocaline(VARIANT_FALSE), S_OK);
    EXPECT_FALSE(Mouse(win::WM_MOUSEWHEEL));
}

TEST_F(HookLibrary, RemovingTheMiddleOfThreeHooksLeavesTheOthersWorking) {
    int below = 0;  // a hook of someone else, installed before the library's
    const win::HHOOK other = win::SetWindowsHookEx(
        win::WH_MOUSE,
        [&](int code, win::WPARAM w, win::LPARAM l) {
            // Installed first, this hook runs last, so it counts only events that the library's
            // hooks passed on.
            ++below;
            return win::CallNextHookEx(0, code, w, l);
        },
        win::CurrentThreadId());
    ASSERT_NE(other, 0u);
    auto first = NewMessageHook(), middle = NewMessageHook(), last = NewMessageHook();
    Log firstLog(first.get(), IID___clsMessageHook), lastLog(last.get(), IID___clsMessageHook);
    for (auto* h : {first.get(), middle.get(), last.get()})
        ASSERT_GT(HookThisThread(*h), 0);

    // The middle one goes: the last stays the active one, and both remaining hooks report to it.
    ASSERT_EQ(middle->UnHook(), S_OK);
    middle.reset();
    EXPECT_FALSE(Mouse(win::WM_LBUTTONDOWN));
    // Two hooks are left and both run the same procedure, which reports to the active object: last
    // hears the one event twice, first not at all.
    EXPECT_EQ(lastLog.events.size(), 2u);
    EXPECT_TRUE(firstLog.events.empty());
    EXPECT_EQ(below, 1) << "the chain reached the hook below";

    // The active one goes: the first hook has nobody to report to and passes the event on.
    ASSERT_EQ(last->UnHook(), S_OK);
    // UnHook on the active object clears the place and does not hand it back to first, although
    // first's hook is still installed.
    EXPECT_FALSE(hook::ActiveMessageHook());
    EXPECT_FALSE(Mouse(win::WM_LBUTTONDOWN));
    EXPECT_EQ(below, 2);
    ASSERT_EQ(first->UnHook(), S_OK);
    win::UnhookWindowsHookEx(other);
}

TEST_F(HookLibrary, BeforeMessageMayChangeOrCancelAMessageAndAfterMessageSeesTheResult) {
    const win::HWND window = NewWindow();
    auto h = NewWindowHook();
    Log log(h.get(), IID___clsWindowHook);
    ASSERT_TRUE(Start(*h, window));
    LONG hwnd = 0, old = 0;
    ASSERT_EQ(h->get_hwnd(&hwnd), S_OK);
    EXPECT_EQ(hwnd, LONG(window));
    ASSERT_EQ(h->get_OldWndProc(&old), S_OK);
    EXPECT_NE(old, 0);

    // Cancelled with 5: the window's own procedure does not run.
    log.handler = [](DISPID id, DISPPARAMS& params) {
        // The handler hears both events, but only BeforeMessage has a cancel as argument 4;
        // AfterMessage ends with the result as argument 3.
        if (id != DISPID_clsWindowHook_BeforeMessage) return;
        *Log::Arg(params, 3).plVal = 5;
        *Log::Arg(params, 4).pboolVal = VARIANT_TRUE;
    };
    EXPECT_EQ(win::SendMessage(window, 0x0400, 1, 2), 5);
    EXPECT_TRUE(received.empty());
    // BeforeMessage is 1 and AfterMessage 2: the second event follows although the window's
    // procedure was not called.
    ASSERT_EQ(log.ids(), (std::vector<DISPID>{1, 2}));
    EXPECT_EQ(log.events[1].args[0].lVal, 0x0400);
    EXPECT_EQ(log.events[1].args[3].lVal, 5) << "AfterMessage sees the cancelled result";

    // The message changed on its way: the window gets the new one, AfterMessage reports it and
    // changes the result.
    log.events.clear();
    log.handler = [](DISPID id, DISPPARAMS& params) {
        if (id == DISPID_clsWindowHook_BeforeMessage)
            *Log::Arg(params, 0).plVal = 0x0401;
        else
            *Log::Arg(params, 3).plVal += 1;
    };
    // The window answers 42 to 0x0401 and the AfterMessage handler adds 1, which gives 43. wParam
    // 7 and lParam 8 were left alone and arrive as sent.
    EXPECT_EQ(win::SendMessage(window, 0x0400, 7, 8), 43);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].message, 0x0401u);
    EXPECT_EQ(received[0].wParam, 7u);
    EXPECT_EQ(received[0].lParam, 8);
    EXPECT_EQ(log.events[1].args[0].lVal, 0x0401);

    // A parameter too wide for a Long reaches the window whole when the handler leaves it.
    log.handler = nullptr;
    received.clear();
    // This value needs 37 bits, so the events carry 0 for it; nobody changes that 0, and
    // SubclassProc passes the original on.
    const win::LPARAM wide = win::LPARAM(0x123456789A);
    EXPECT_EQ(win::SendMessage(window, 0x0402, 0, wide), 42);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].lParam, wide);

    EXPECT_TRUE(Stop(*h));
    received.clear();
    log.events.clear();
    EXPECT_EQ(win::SendMessage(window, 0x0400, 0, 0), 42);
    EXPECT_EQ(received.size(), 1u);
    EXPECT_TRUE(log.events.empty());
}

TEST_F(HookLibrary, SubclassingEndsInAnyOrderAndAWindowTakenOverStaysWithItsNewHook) {
    const win::HWND window = NewWindow();
    auto first = NewWindowHook(), second = NewWindowHook();
    auto firstLog = std::make_unique<Log>(first.get(), IID___clsWindowHook);
    Log secondLog(second.get(), IID___clsWindowHook);
    // An object that has had no window answers false; further down, an object that has lost its
    // window to another answers true.
    EXPECT_FALSE(Stop(*first)) << "never started";
    EXPECT_FALSE(Start(*first, 0));

    ASSERT_TRUE(Start(*first, window));
    // Someone else subclasses the window after the library.
    int outer = 0;
    win::Subclass other(window, [&](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l,
                                    const win::WndProc& next) {
        ++outer;
        return win::CallWindowProc(next, h, m, w, l);
    });
    // The second object takes the window over: the first's subclassing is undone.
    ASSERT_TRUE(Start(*second, window));
    EXPECT_EQ(win::SendMessage(window, 0x0400, 0, 0), 42);
    EXPECT_TRUE(firstLog->events.empty());
    EXPECT_EQ(secondLog.events.size(), 2u);
    EXPECT_TRUE(Stop(*first)) << "its window is no longer its own";
    firstLog.reset();
    // The destructor runs StopHooking, which finds second registered for the window and returns
    // without touching the chain.
    first.reset();  // its end leaves the second's subclassing alone
    EXPECT_EQ(win::SendMessage(window, 0x0400, 0, 0), 42);
    EXPECT_EQ(secondLog.events.size(), 4u);

    // The library's link in the middle of the chain goes; the outer one and the window stay.
    EXPECT_TRUE(Stop(*second));
    received.clear();
    EXPECT_EQ(win::SendMessage(window, 0x0400, 0, 0), 42);
    // Three messages were sent and each passed the outer link; second heard the first two, with
    // two events each, which leaves its log at four.
    EXPECT_EQ(outer, 3);
    EXPECT_EQ(received.size(), 1u);
    EXPECT_EQ(secondLog.events.size(), 4u);
}

TEST_F(HookLibrary, AWindowNoLongerRegisteredStillGetsItsOwnProcedure) {
    const win::HWND window = NewWindow();
    EXPECT_EQ(hook::RegistryKey(4242), u"H4242");
    EXPECT_FALSE(hook::Registered(window));
    // Called directly, with the window's own procedure as next: there is no registry entry, so no
    // event is raised and the 42 comes from next.
    EXPECT_EQ(hook::SubclassProc(window, 0x0400, 3, 4, win::GetWindowProc(window)), 42);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].wParam, 3u);
}

TEST_F(HookLibrary, CreatedByProgIdAndBoundLate) {
    ASSERT_EQ(com::RegisterServer(VLHOOK_MODULE), S_OK);
    com::ComPtr<IDispatch> windowHook, messageHook;
    ASSERT_EQ(com::CoCreate(u"VLHook.clsWindowHook", windowHook), S_OK);
    ASSERT_EQ(com::CoCreate(u"VLHook.clsMessageHook", messageHook), S_OK);
    DISPID start = 0, hookId = 0;
    ASSERT_EQ(com::GetDispId(windowHook.get(), u"StartHooking", start), S_OK);
    ASSERT_EQ(com::GetDispId(messageHook.get(), u"HookID", hookId), S_OK);
    com::Variant started, id;
    // Window 0 makes StartHooking answer false without an error, so nothing is subclassed and the
    // call shows that the out parameter comes back as a Boolean result.
    ASSERT_EQ(com::CallMethod(windowHook.get(), start, {com::Variant(LONG(0))}, &started), S_OK);
    EXPECT_EQ(started.vt, VT_BOOL);
    EXPECT_EQ(started.boolVal, VARIANT_FALSE);
    ASSERT_EQ(com::GetProperty(messageHook.get(), hookId, id), S_OK);
    EXPECT_EQ(id.lVal, 0);
}

}  // namespace
}  // namespace vlhook_test
