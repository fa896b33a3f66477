// The main program's steps of the desktop script: the user's script waits until the focus tick has
// seen the address of the window in front, until the program has loaded and a pass of its hover
// reader has seen the page under the pointer, or until the start is over and the tray takes
// clicks; a click on the tray icon is made once the program takes it.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>

#include "app/shell/ProgramScript.h"
#include "app/shell/tests/program_fixture.h"
#include "platform/desktop/desktop_script.h"
#include "platform/desktop/mouse.h"
#include "platform/desktop/pointer.h"
#include "platform/desktop/program.h"
#include "platform/desktop/program_windows.h"
#include "platform/forms/form.h"
#include "platform/testing/advance_until.h"
#include "platform/win/message_queue.h"
#include "platform/win/notify_icon.h"
#include "platform/win/window.h"
#include "platform/win/window_input.h"
#include "platform/win/window_walk.h"

namespace vl::app::testing {
namespace {

namespace dm = desktop::model;

class ProgramScriptTest : public ProgramTest {
protected:
    void SetUp() override {
        form_ = DialogForm();
        program.SetMainForm(form_);
        // The test moves time itself, so that the step's waits end only when it says so.
        (*clock_)->SetAutoAdvance(false);
        browser_ = dm::BuildInternetExplorer(ie_, u"Page", {0, 0, 800, 600});
        dm::MovePointer({400, 300});
        ASSERT_EQ(win::WindowFromPoint({400, 300}), browser_.document);
        RegisterProgramScriptVerbs(program, win::CurrentThreadId());
    }
    void TearDown() override {
        (*clock_)->SetAutoAdvance(true);
        form_->Unload();
    }

    // Runs the script's step while this thread, the program's, takes its messages; with
    // `timePasses` the clock moves on meanwhile, 50 ms at a time, until the step has ended.
    // `eachTurn` runs on the program's thread after each turn of its messages. Time moves only
    // once the step's thread waits on the clock having seen the time as it stands: a step thread
    // that a loaded machine lets run late would otherwise find its bound long passed.
    std::string Run(
        const char* step, bool timePasses, const std::function<void()>& eachTurn = [] {}) {
        std::string error;
        auto steps = dm::ParseScript(step, error);
        if (!steps) return error;
        auto run = std::make_shared<dm::ScriptRun>(std::move(*steps));
        auto ended = std::async(std::launch::async, [run] { return run->Wait(); });
        auto giveUp = std::chrono::steady_clock::now() + vl::testing::kWaitsSettleWithin;
        while (ended.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            forms::DoEvents();
            eachTurn();
            if (!timePasses) continue;
            const bool settled = (**clock_).AwaitBlockedWaits(
                [](const auto& blocked) {
                    return vl::testing::detail::Settled(blocked, std::nullopt);
                },
                std::chrono::milliseconds(5));
            if (settled) {
                (*clock_)->Advance(win::Millis(50));
                giveUp = std::chrono::steady_clock::now() + vl::testing::kWaitsSettleWithin;
            } else if (std::chrono::steady_clock::now() >= giveUp) {
                ADD_FAILURE() << "the step's thread never came to wait on the clock";
                (*clock_)->Advance(win::Millis(100'000'000));  // ends the step's waits
                giveUp = std::chrono::steady_clock::now() + vl::testing::kWaitsSettleWithin;
            }
        }
        return ended.get();
    }

    dm::Program ie_{u"iexplore.exe"};
    std::shared_ptr<frmMainAct> form_;
    dm::InternetExplorerWindow browser_;
};

TEST_F(ProgramScriptTest, TheStepWaitsForTheLoadAndForAPassOverTheWindowUnderThePointer) {
    auto& f = program.state.frmMainAct;
    auto& m = program.state.modMain;
    const struct {
        const char* why;
        bool seen, loading, passing;
    } notYet[] = {
        {"no pass has seen the page", false, false, false},
        {"the load has not ended", true, true, false},
        {"a pass is half done", true, false, true},
    };
    for (const auto& c : notYet) {
        f.hwndLastIEWindow = c.seen ? browser_.document : 0;
        f.mblnInFormLoad = c.loading;
        m.gblnRetrieving = c.passing;
        EXPECT_EQ(Run("wait-page-noticed 1000\n", true),
                  "line 1: the program did not notice the page in time")
            << c.why;
    }
    f.hwndLastIEWindow = browser_.frame;
    f.mblnInFormLoad = false;
    m.gblnRetrieving = false;
    EXPECT_EQ(Run("wait-page-noticed 1000\n", true),
              "line 1: the program did not notice the page in time")
        << "another window than the one under the pointer";

    f.hwndLastIEWindow = browser_.document;
    EXPECT_EQ(Run("wait-page-noticed 1000\n", false), "") << "answered without time passing";
    EXPECT_EQ(Run("wait-page-noticed\n", false), "line 1: wait-page-noticed takes milliseconds");
}

// The user points at the page only once the focus tick has seen the address of the window in
// front: the tick stops all reading on a new address, a reading begun before it too.
TEST_F(ProgramScriptTest, TheAddressIsNoticedOnceTheFocusTickHasSeenTheWindowInFront) {
    auto& f = program.state.frmMainAct;
    win::model::ActivateWindow(browser_.frame);
    const auto stillWaits = [&](win::HWND window, const char16_t* url) {
        f.mhwndLastURLWindow = window;
        f.mstrLastFocusURL = url;
        return Run("wait-address-noticed 1000\n", true) ==
               "line 1: the program did not notice the address of the window in front in time";
    };
    EXPECT_TRUE(stillWaits(0, u"")) << "no tick has seen an address";
    EXPECT_TRUE(stillWaits(browser_.frame, u"")) << "a tick midway, before the address is kept";
    EXPECT_TRUE(stillWaits(browser_.document, u"http://vocaline.test/a.html"))
        << "another window's address";

    f.mhwndLastURLWindow = browser_.frame;
    f.mstrLastFocusURL = u"http://vocaline.test/a.html";
    EXPECT_EQ(Run("wait-address-noticed 1000\n", false), "") << "answered without time passing";
    EXPECT_EQ(Run("wait-address-noticed x\n", false),
              "line 1: wait-address-noticed takes milliseconds");
}

TEST_F(ProgramScriptTest, TheStartIsOverOnlyOnceTheLoadHasClearedBothItsMarks) {
    auto& f = program.state.frmMainAct;
    const struct {
        bool inFormLoad, midLoading;
    } notYet[] = {{true, true}, {false, true}, {true, false}};
    for (const auto& c : notYet) {
        f.mblnInFormLoad = c.inFormLoad;
        f.blnMidLoading = c.midLoading;
        EXPECT_EQ(Run("wait-start-over 1000\n", true),
                  "line 1: the program's start was not over in time")
            << c.inFormLoad << c.midLoading;
    }
    f.mblnInFormLoad = false;
    f.blnMidLoading = false;
    EXPECT_EQ(Run("wait-start-over 1000\n", false), "");
    EXPECT_EQ(Run("wait-start-over 0\n", false), "line 1: wait-start-over takes milliseconds");
}

// A run's Exit comes once the speech has ended, and a check after a command that took messages
// once the program is back in its outermost loop: asked inside a handler's own pumping, the
// program is not idle, that handler's later steps still to come.
TEST_F(ProgramScriptTest, SpeechEndedAndIdleAreStatesNotMoments) {
    auto& m = program.state.modMain;
    m.gblnSpeaking = true;
    EXPECT_EQ(Run("wait-speech-ended 1000\n", true),
              "line 1: the program's speech did not end in time");
    m.gblnSpeaking = false;
    EXPECT_EQ(Run("wait-speech-ended 1000\n", false), "");

    EXPECT_EQ(Run("wait-idle 1000\n", false), "") << "asked between the outermost loop's messages";
    std::string insideAHandler = "not run";
    win::PostClosure(win::CurrentThreadId(),
                     [&] { insideAHandler = Run("wait-idle 1000\n", true); });
    forms::DoEvents();
    EXPECT_EQ(insideAHandler, "line 1: the program was not idle in time");
    program.state.frmMainAct.mblnInFormLoad = true;
    EXPECT_EQ(Run("wait-idle 1000\n", true), "line 1: the program was not idle in time")
        << "the start is not over";
    program.state.frmMainAct.mblnInFormLoad = false;
}

// The load ignores the tray icon's clicks: a user's click asked for meanwhile is made once the
// load is over, so that the tray menu (Exit in it) opens whenever the user chose it; a load that
// never ends fails the step on its bound rather than keeping it waiting. (The menu chooses
// nothing here: an Exit would unload the form on a clock that stands still.)
TEST_F(ProgramScriptTest, ATrayClickDuringTheLoadIsMadeOnceTheLoadTakesIt) {
    auto& f = program.state.frmMainAct;
    Script("VLMenu.clsMenu", "ShowTray=0\n");
    const auto menuShown = [] {
        for (const auto& call : Calls("VLMenu.clsMenu"))
            if (call.starts_with("ShowTray(")) return true;
        return false;
    };
    ASSERT_FALSE(win::model::NotifyIcons().empty()) << "the load's first steps show the icon";
    f.blnMidLoading = true;
    // The bound is the script's patience: 30 s, or what its patience step says.
    auto started = win::Now();
    EXPECT_EQ(Run("tray right\n", true), "line 1: the program's tray icon took no click in time");
    EXPECT_GE(win::Now() - started, win::Millis(30'000));
    EXPECT_LT(win::Now() - started, win::Millis(90'000));
    started = win::Now();
    EXPECT_EQ(Run("patience 90000\ntray right\n", true),
              "line 2: the program's tray icon took no click in time");
    EXPECT_GE(win::Now() - started, win::Millis(90'000));
    EXPECT_FALSE(menuShown()) << "no menu while the load ignores the tray";

    int turns = 0;
    EXPECT_EQ(Run("tray right\n", true,
                  [&] {
                      if (++turns != 20) return;
                      EXPECT_FALSE(menuShown()) << "no menu before the load is over";
                      f.blnMidLoading = false;
                  }),
              "");
    EXPECT_TRUE(menuShown());
    EXPECT_EQ(Run("tray middle\n", false), "line 1: tray takes left, right or double");
}

// A double click on the tray icon opens the options dialog in front of the browser the user
// works in, with the focus.
TEST_F(ProgramScriptTest, ADoubleClickOnTheTrayIconOpensTheDialogInFront) {
    ASSERT_TRUE(win::model::ActivateWindow(browser_.frame));
    ASSERT_FALSE(form_->Visible());
    EXPECT_EQ(Run("tray double\n", false), "");
    EXPECT_TRUE(form_->Visible());
    EXPECT_EQ(win::GetForegroundWindow(), form_->hWnd());
    EXPECT_TRUE(win::IsChild(form_->hWnd(), win::GetFocus()) || win::GetFocus() == form_->hWnd());
}

// The toolbar's Options button opens the dialog in front of the browser the user worked in: the
// user's click went to a window of the program, which may then take the foreground. The same
// dialog shown by the program on its own, the user's last input in the browser, stays behind it.
// (A double click on the tray icon forces the dialog to the front through the browser's input
// state, which needs neither.)
TEST_F(ProgramScriptTest, TheToolbarsOptionsButtonOpensTheDialogInFrontAShowOfItsOwnDoesNot) {
    win::RegisterClass({u"ToolbarWindow", nullptr});
    const win::HWND toolbar = win::CreateWindow({.className = u"ToolbarWindow",
                                                 .title = u"Vocaline 6 Toolbar",
                                                 .style = win::WS_POPUP | win::WS_VISIBLE,
                                                 .exStyle = win::WS_EX_TOPMOST,
                                                 .rect = {1110, 96, 1700, 196}});
    ASSERT_TRUE(win::model::ActivateWindow(browser_.frame));

    form_->ShowDialog();
    EXPECT_TRUE(form_->Visible());
    EXPECT_EQ(win::GetForegroundWindow(), browser_.frame) << "a show of the program's own";
    form_->Hide();

    dm::MovePointer({1200, 150});
    dm::Click();  // on the Options button
    forms::DoEvents();
    form_->VLToolbar_ShowSettings();  // what the button raises
    EXPECT_TRUE(form_->Visible());
    EXPECT_EQ(win::GetForegroundWindow(), form_->hWnd());
    EXPECT_TRUE(win::IsChild(form_->hWnd(), win::GetFocus()) || win::GetFocus() == form_->hWnd());
    win::DestroyWindow(toolbar);
    win::UnregisterClass(u"ToolbarWindow");
}

}  // namespace
}  // namespace vl::app::testing
