// The foreground, activation and the focus: the rules for taking the foreground, attached input,
// another thread's focus, and where the foreground goes when its window leaves; the mouse capture.
#include <gtest/gtest.h>

#include "platform/win/tests/window_fixture.h"
#include "platform/win/window.h"
#include "platform/win/window_input.h"

namespace {

using namespace vl::win;
using vl::win::testing::Make;
using vl::win::testing::PumpingThread;
using vl::win::testing::WindowTest;

constexpr ProcessId kOtherProgram = 0x00400001;

class Focus : public WindowTest {
protected:
    Focus() : WindowTest({WM_SETFOCUS, WM_KILLFOCUS, WM_ACTIVATE}) {}
};

TEST_F(Focus, SetFocusAnswersThePreviousFocusAndTellsBothWindows) {
    const HWND top = Make({u"top"});
    const HWND a = Make({.title = u"a", .parent = top});
    const HWND b = Make({.title = u"b", .parent = top});
    const HWND off = Make({.title = u"off", .parent = top, .style = WS_VISIBLE | WS_DISABLED});
    const HWND hidden = Make({.title = u"hidden", .parent = top, .style = 0});
    log.Take();
    EXPECT_EQ(GetActiveWindow(), top);
    EXPECT_EQ(GetFocus(), top) << "activation gave the window the focus";

    EXPECT_EQ(SetFocus(a), top);
    EXPECT_EQ(SetFocus(b), a);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"top:killfocus", "a:setfocus", "a:killfocus",
                                                    "b:setfocus"}));
    EXPECT_EQ(SetFocus(off), 0u) << "a disabled window cannot take the focus";
    EXPECT_EQ(SetFocus(hidden), 0u) << "nor a hidden one";
    EXPECT_EQ(GetFocus(), b);

    EnableWindow(top, false);
    EXPECT_EQ(GetFocus(), 0u) << "disabling an ancestor of the focus takes it away";
    EnableWindow(top, true);
    EXPECT_EQ(SetFocus(b), 0u) << "nobody had it";
    EXPECT_EQ(SetFocus(0), b);
    EXPECT_EQ(GetFocus(), 0u);
}

TEST_F(Focus, AProgramTakesTheForegroundFromAnotherOnlyThroughAttachedInput) {
    PumpingThread other([] {
        model::PlayProcess(kOtherProgram);
        RegisterClass({u"Browser", nullptr});
        const HWND frame = CreateWindow({.className = u"Browser", .style = WS_VISIBLE});
        const HWND page =
            CreateWindow({.className = u"Browser", .style = WS_VISIBLE, .parent = frame});
        SetFocus(page);
        return frame;
    });
    const HWND page = GetWindow(other.window(), GW_CHILD);
    EXPECT_EQ(GetWindowThreadProcessId(other.window()).process, kOtherProgram);
    EXPECT_TRUE(model::ActivateWindow(other.window())) << "the user clicks the browser";
    EXPECT_EQ(GetForegroundWindow(), other.window());
    EXPECT_EQ(GetGUIThreadInfo(other.id())->focus, page) << "another thread's focus";
    EXPECT_EQ(GetGUIThreadInfo(0)->active, other.window()) << "0: the foreground thread";

    const HWND mine = Make({u"mine"});
    EXPECT_EQ(GetForegroundWindow(), other.window()) << "showing it did not take the foreground";
    EXPECT_FALSE(SetForegroundWindow(mine));

    EXPECT_TRUE(AttachThreadInput(other.id(), CurrentThreadId(), true));
    EXPECT_TRUE(SetForegroundWindow(mine));
    EXPECT_NE(SetFocus(mine), 0u);
    EXPECT_TRUE(AttachThreadInput(other.id(), CurrentThreadId(), false));
    EXPECT_FALSE(AttachThreadInput(other.id(), CurrentThreadId(), false)) << "not attached";
    EXPECT_FALSE(AttachThreadInput(CurrentThreadId(), CurrentThreadId(), true));
    EXPECT_EQ(GetForegroundWindow(), mine);
    EXPECT_EQ(GetFocus(), mine);
    EXPECT_EQ(GetGUIThreadInfo(other.id())->focus, 0u) << "the focus left its windows";

    // A window of this process in front may be replaced by another of this process.
    const HWND second = Make({u"second"});
    EXPECT_EQ(GetForegroundWindow(), second);
    EXPECT_FALSE(GetGUIThreadInfo(0x7FFFFFF0).has_value()) << "no such thread";
}

// As on the platform, the process the user's last input went to may bring a window to the front
// (a dialog its toolbar's button opens over the browser), until input goes elsewhere.
TEST_F(Focus, TheProcessThatHadTheUsersLastInputTakesTheForeground) {
    PumpingThread other([] {
        model::PlayProcess(kOtherProgram);
        RegisterClass({u"Browser", nullptr});
        return CreateWindow({.className = u"Browser", .style = WS_VISIBLE});
    });
    EXPECT_TRUE(model::ActivateWindow(other.window())) << "the user clicks the browser";
    const HWND toolbar = Make({u"toolbar"});
    const HWND dialog = Make({.title = u"dialog", .style = 0});
    EXPECT_EQ(GetForegroundWindow(), other.window());

    model::NoteUserInput(toolbar);  // the user clicks a button of the toolbar
    ShowWindow(dialog, SW_SHOW);
    EXPECT_EQ(GetForegroundWindow(), dialog);
    EXPECT_EQ(GetFocus(), dialog);
    EXPECT_EQ(GetWindow(GetDesktopWindow(), GW_CHILD), dialog) << "at the top of the z-order";

    model::NoteUserInput(other.window());  // the user moves on in the browser
    EXPECT_TRUE(model::ActivateWindow(other.window()));
    EXPECT_FALSE(SetForegroundWindow(dialog));
    ShowWindow(dialog, SW_SHOW);
    EXPECT_EQ(GetForegroundWindow(), other.window()) << "the program has not had the input since";
    EXPECT_EQ(GetWindow(GetDesktopWindow(), GW_CHILD), other.window());
}

TEST_F(Focus, TheForegroundPassesToTheOwnerWhenItsWindowLeaves) {
    const HWND owner = Make({u"owner"});
    const HWND dialog = Make({.title = u"dialog", .owner = owner});
    EXPECT_EQ(GetForegroundWindow(), dialog);
    log.Take();
    ShowWindow(dialog, SW_HIDE);
    EXPECT_EQ(GetForegroundWindow(), owner);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"dialog:killfocus", "dialog:activate",
                                                    "owner:activate", "owner:setfocus"}));
    ShowWindow(dialog, SW_SHOW);
    EXPECT_EQ(GetForegroundWindow(), dialog);
    DestroyWindow(dialog);
    EXPECT_EQ(GetForegroundWindow(), owner);
    DestroyWindow(owner);
    EXPECT_EQ(GetForegroundWindow(), 0u);
    EXPECT_EQ(GetActiveWindow(), 0u);
}

// With no owner to take it, the foreground goes to the next window below that the user may
// work in, passing over what cannot be activated; with none below, to the first such from the top;
// with none at all, to nobody.
TEST_F(Focus, TheForegroundPassesToTheNextWindowThatMayTakeItWhenItsWindowLeaves) {
    PumpingThread other([] {
        model::PlayProcess(kOtherProgram);
        RegisterClass({u"Browser", nullptr});
        return CreateWindow({.className = u"Browser", .title = u"browser", .style = WS_VISIBLE});
    });
    EXPECT_TRUE(model::ActivateWindow(other.window())) << "the user clicks the browser";
    const HWND above = Make({.title = u"above", .style = 0, .exStyle = WS_EX_TOPMOST});
    ShowWindow(above, SW_SHOWNA);  // a topmost window that was never activated
    const HWND noActivate = Make({.title = u"no activate", .exStyle = WS_EX_NOACTIVATE});
    const HWND tool = Make({.title = u"tool", .exStyle = WS_EX_TOOLWINDOW});
    const HWND disabled = Make({.title = u"disabled", .style = WS_VISIBLE | WS_DISABLED});
    const HWND owner = Make({.title = u"owner", .style = 0});
    model::NoteUserInput(owner);  // the user opens the dialog from the program
    const HWND dialog = Make({.title = u"dialog", .owner = owner});
    ASSERT_EQ(GetForegroundWindow(), dialog);
    ASSERT_EQ(GetWindow(dialog, GW_HWNDNEXT), owner) << "the windows made lie between";

    ShowWindow(dialog, SW_HIDE);
    EXPECT_EQ(GetForegroundWindow(), other.window()) << "the hidden owner, the disabled window, "
                                                        "the tool window and the one that takes "
                                                        "no activation are passed over";
    EXPECT_EQ(GetGUIThreadInfo(other.id())->active, other.window());

    model::NoteUserInput(owner);
    ShowWindow(dialog, SW_SHOW);
    ASSERT_EQ(GetForegroundWindow(), dialog);
    SetWindowPos(other.window(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ASSERT_EQ(GetWindow(above, GW_HWNDNEXT), other.window()) << "the browser above the dialog";
    DestroyWindow(owner);  // and the dialog it owns
    EXPECT_EQ(GetForegroundWindow(), above) << "none below: the first from the top";
    EXPECT_FALSE(IsWindow(dialog));

    DestroyWindow(above);
    EXPECT_EQ(GetForegroundWindow(), other.window());
    InvokeOnThread(other.id(), [window = other.window()] { DestroyWindow(window); });
    EXPECT_EQ(GetForegroundWindow(), 0u) << "none that may take it: nobody";
    for (const HWND left : {noActivate, tool, disabled})
        EXPECT_TRUE(IsWindowVisible(left));
}

class Capture : public WindowTest {
protected:
    Capture() : WindowTest({WM_CAPTURECHANGED}) {}
};

// One mouse, one capture: taking it tells the window that held it, whichever thread's; only the
// holder's own input state sees it; releasing it, or hiding or destroying its window, lets it go.
TEST_F(Capture, OneWindowHoldsTheCaptureUntilItIsTakenReleasedOrItsWindowLeaves) {
    std::vector<std::pair<HWND, LPARAM>> lost;
    RegisterClass({u"Holder", [&lost](HWND h, UINT m, WPARAM w, LPARAM l) {
                       if (m == WM_CAPTURECHANGED) lost.emplace_back(h, l);
                       return DefWindowProc(h, m, w, l);
                   }});
    PumpingThread other([] { return Make({.title = u"other", .style = WS_VISIBLE}); });
    const HWND a = Make({.title = u"a", .className = u"Holder"});
    const HWND b = Make({.title = u"b", .className = u"Holder"});

    EXPECT_EQ(SetCapture(a), 0u);
    EXPECT_EQ(GetCapture(), a);
    EXPECT_EQ(model::CaptureWindow(), a);
    EXPECT_EQ(GetGUIThreadInfo(CurrentThreadId())->capture, a);
    EXPECT_EQ(SetCapture(b), a);
    EXPECT_EQ(lost, (std::vector<std::pair<HWND, LPARAM>>{{a, LPARAM(b)}}));
    EXPECT_EQ(SetCapture(other.window()), 0u) << "another thread's window";
    EXPECT_EQ(GetCapture(), b);

    HWND seenThere = 1, tookThere = 0;
    InvokeOnThread(other.id(), [&] {
        seenThere = GetCapture();
        tookThere = SetCapture(other.window());
    });
    EXPECT_EQ(seenThere, 0u) << "the other thread does not see this thread's capture";
    EXPECT_EQ(tookThere, 0u) << "nor had one of its own";
    EXPECT_EQ(GetCapture(), 0u);
    EXPECT_EQ(model::CaptureWindow(), other.window());
    EXPECT_EQ(lost.back(), (std::pair<HWND, LPARAM>{b, LPARAM(other.window())}));
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(model::CaptureWindow(), other.window()) << "not this thread's to release";

    lost.clear();
    SetCapture(a);
    EXPECT_TRUE(ReleaseCapture());
    SetCapture(a);
    ShowWindow(a, SW_HIDE);
    SetCapture(b);
    DestroyWindow(b);
    EXPECT_EQ(model::CaptureWindow(), 0u);
    EXPECT_EQ(lost, (std::vector<std::pair<HWND, LPARAM>>{{a, 0}, {a, 0}, {b, 0}}))
        << "released, hidden, destroyed";
    InvokeOnThread(other.id(), [] {});  // what was sent to it before has run
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"other:capturechanged"}));
    DestroyWindow(a);
    UnregisterClass(u"Holder");
}

}  // namespace
