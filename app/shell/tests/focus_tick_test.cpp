// The focus tick and the housekeeping tick on the model desktop: the window and the page in
// front, PDF windows, the online PDF question while ticks run, tooltips to speak, and the work
// the housekeeping tick carries out for event handlers.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/mainform/frmMainAct.h"
#include "app/shell/modMain.h"
#include "app/shell/modMain_site.h"
#include "app/shell/tests/site_fixture.h"
#include "app/shell/tests/speech_fixture.h"
#include "platform/base/text.h"
#include "platform/desktop/message_box.h"
#include "platform/desktop/program.h"
#include "platform/desktop/program_windows.h"
#include "platform/desktop/shell_windows.h"
#include "platform/win/files.h"
#include "platform/win/message_queue.h"
#include "platform/win/window_input.h"

namespace vl::app::testing {
namespace {

namespace dm = desktop::model;
using namespace std::chrono_literals;

constexpr const char* kFocusFinder = "LINKSCOUT.LinkscoutCtrl.1";

std::size_t CountOf(const std::vector<std::string>& calls, std::string_view start) {
    return static_cast<std::size_t>(std::count_if(
        calls.begin(), calls.end(), [&](const auto& call) { return call.starts_with(start); }));
}

class FocusTick : public SiteFormTest {
protected:
    void SetUp() override {
        SiteFormTest::SetUp();
        // news.test is listed (no key: the host stands unscrambled).
        Write(u"Sites.ini", "news.test,0,0,0,0,0,0,000011\r\n");
        // The address is read on any thread, and possibly after this test: it owns its text.
        dm::SetShellWindowLocation(ie.frame, [page = page] { return *page; });
    }
    void TearDown() override {
        SiteFormTest::TearDown();
        browser.Run([&] { win::DestroyWindow(ie.frame); });
    }

    // One tick with `window` in front, as the user's click puts it there.
    void TickWith(win::HWND window) {
        win::model::ActivateWindow(window);
        form->tmrFocus_Timer();
    }
    // The site check ran since the last call (it asks the URL finder for the frames).
    bool SiteChecked() {
        const std::size_t now = CountOf(Calls(kFocusFinder), "getNumUrls(");
        const bool checked = now > checks_;
        checks_ = now;
        return checked;
    }
    std::size_t LaterCount(std::u16string_view name) const {
        const auto& calls = program.recordedSteps.calls();
        return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), name));
    }

    dm::Program browser{u"iexplore.exe"};
    dm::Program editor{u"winword.exe"};
    // The page the browser shows.
    std::shared_ptr<std::u16string> page = std::make_shared<std::u16string>(u"http://news.test/a");
    const dm::InternetExplorerWindow ie =
        dm::BuildInternetExplorer(browser, u"News", {0, 0, 800, 600});
    const dm::WordWindow word = dm::BuildWordProcessor(editor, u"Letter", {0, 0, 800, 600});

private:
    std::size_t checks_ = 0;
};

TEST_F(FocusTick, TheFirstTickComesAtThePlatformsMinimumThenEveryHalfSecond) {
    auto& f = program.state.frmMainAct;
    form->tmrFocus->Interval(1);  // as the load starts it: 1 ms, which ticks at 10
    form->tmrFocus->Enabled(true);
    win::model::ActivateWindow(ie.frame);
    const win::HWND before = f.mhwndForeground;
    (*clock_)->Advance(9ms);
    win::DoEvents();
    EXPECT_EQ(f.mhwndForeground, before) << "no tick before 10 ms";
    (*clock_)->Advance(1ms);
    win::DoEvents();
    EXPECT_EQ(f.mhwndForeground, ie.frame);
    EXPECT_EQ(form->tmrFocus->Interval(), frmMainAct::kFocusMs);
    win::model::ActivateWindow(word.frame);
    (*clock_)->Advance(499ms);
    win::DoEvents();
    EXPECT_EQ(f.mhwndForeground, ie.frame);
    (*clock_)->Advance(1ms);
    win::DoEvents();
    EXPECT_EQ(f.mhwndForeground, word.frame);
    form->tmrFocus->Enabled(false);
}

TEST_F(FocusTick, OnlyANewPageInFrontStopsReadingAndRunsTheSiteCheck) {
    auto& f = program.state.frmMainAct;
    auto& m = program.state.modMain;
    form->chkShowIcon->Value(forms::CheckBox::kChecked);
    form->chkTextRead->Value(forms::CheckBox::kChecked);
    struct Row {
        const char* why;
        win::HWND front;
        std::u16string page;
        bool checked;      // the site check ran
        bool playEnded;    // a Play in progress was ended
        win::HWND target;  // mhwndForeground after the tick
    };
    const Row rows[] = {
        {"a page in front is new", ie.frame, u"http://news.test/a", true, true, ie.frame},
        {"another application does not end the reading", word.frame, u"http://news.test/a", false,
         false, word.frame},
        {"back to the same page in the same window: no new check", ie.frame, u"http://news.test/a",
         false, true, ie.frame},
        {"the same page again, nothing changed", ie.frame, u"http://news.test/a", false, false,
         ie.frame},
        {"another page in the same window is new", ie.frame, u"http://other.test/b", true, true,
         ie.frame},
        {"the program's own window never becomes the target", form->hWnd(), u"http://other.test/b",
         false, false, ie.frame},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        *page = row.page;
        f.blnSpeakingSelection = true;
        ToolbarShownOrHidden();
        program.state.modHook.gintCursorSet = 0;
        if (row.front == form->hWnd()) form->Show();
        const com::ComPtr<IDispatch> reader = f.TRW;
        TickWith(row.front);
        EXPECT_EQ(f.TRW != reader, row.checked) << "a new page gets a new text reader window";
        EXPECT_EQ(SiteChecked(), row.checked);
        EXPECT_EQ(f.blnSpeakingSelection, !row.playEnded);
        EXPECT_EQ(f.mhwndForeground, row.target);
        if (row.checked) {
            EXPECT_EQ(ToolbarShownOrHidden(), "showBar()");
            EXPECT_EQ(program.state.modHook.gintCursorSet, 2) << "the speech cursors";
            EXPECT_EQ(f.mstrLastFocusURL, row.page);
            EXPECT_EQ(m.gstrLastURL, row.page);
        }
    }
    form->Hide();
    EXPECT_EQ(m.glngSiteID, 11) << "the listed page's options came with it";
    // Without the text reader option a new page closes the window.
    form->chkTextRead->Value(forms::CheckBox::kUnchecked);
    *page = u"http://other.test/c";
    TickWith(ie.frame);
    EXPECT_FALSE(f.TRW);
}

TEST_F(FocusTick, APageThatCannotBeCheckedHidesTheToolbarAndRestoresTheCursors) {
    auto& f = program.state.frmMainAct;
    auto& m = program.state.modMain;
    // The window under the pointer was a Firefox page whose reader cannot tell its address.
    m.gblnOverFirefox = true;
    f.ReadingInFireFox = true;
    f.htmlctrlFF = com::ComPtr<IDispatch>(form->Vl4tray->Object());
    program.state.modHook.gintCursorSet = 2;
    TickWith(ie.frame);
    EXPECT_EQ(ToolbarShownOrHidden(), "HideBar()");
    EXPECT_EQ(program.state.modHook.gintCursorSet, 0);
    EXPECT_EQ(f.mstrLastFocusURL, u"http://news.test/a");
}

TEST_F(FocusTick, PdfWindowsBringTheToolbarWithTheSystemsCursors) {
    auto& f = program.state.frmMainAct;
    f.PDFInternalName = u"Report";
    program.state.modMain.gblnValidSite = true;  // the toolbar shows only after a page passed
    struct Case {
        const char* why;
        std::u16string document;
        bool toolbar;
    };
    const Case cases[] = {
        {"the program's PDF window, any case", u"vocaline pdf viewer", true},
        {"the PDF peer's title part", u"Annual Report", true},
        {"the peer's title part in other letter case", u"annual report", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const auto reader = dm::BuildPdfViewer(browser, c.document, {0, 0, 400, 400});
        ToolbarShownOrHidden();
        program.state.modHook.gintCursorSet = 2;
        TickWith(reader.frame);
        EXPECT_EQ(ToolbarShownOrHidden(), c.toolbar ? "showBar()" : "");
        EXPECT_EQ(program.state.modHook.gintCursorSet, c.toolbar ? 0 : 2);
        browser.Run([&] { win::DestroyWindow(reader.frame); });
    }
}

TEST_F(FocusTick, TheOnlinePdfQuestionIsAskedOnceWhileTicksRunUnderTheOpenBox) {
    auto& m = program.state.modMain;
    m.gblnWindows8 = m.gblnOnlinePDF = true;
    *page = u"http://news.test/doc.pdf";
    form->tmrFocus->Interval(frmMainAct::kFocusMs);
    form->tmrFocus->Enabled(true);
    // The user answers after two seconds; four ticks fall due meanwhile.
    dm::QueueMessageBoxAnswer(desktop::kNo, 2000ms);
    const win::TimePoint start = win::Now();
    TickWith(ie.frame);
    EXPECT_GE(win::Now() - start, 2000ms) << "the ticks fell due under the box";
    // The tick asked the URL finder once, its site check once; the ticks under the box nothing.
    EXPECT_EQ(CountOf(Calls(kFocusFinder), "getUrl("), 2u);
    EXPECT_EQ(desktop::model::ShownMessageBoxes().size(), 1u);
    (*clock_)->Advance(1000ms);
    win::DoEvents();
    form->tmrFocus->Enabled(false);
    EXPECT_EQ(dm::ShownMessageBoxes().size(), 1u) << "the same page is not asked about again";
    EXPECT_FALSE(m.gblnOnlinePDFAsking);
}

TEST_F(FocusTick, TheHousekeepingTickCarriesOutWhatHandlersLeftForIt) {
    auto& f = program.state.frmMainAct;
    // Two presses of the hot key between ticks toggle once.
    auto& m = program.state.modMain;
    m.gblnLastPassRead = m.gblnSpeechEnabled = true;
    m.gblnSpeechToggledOff = false;
    f.m_blnHotkeyPressed = true;
    f.m_blnHotkeyPressed = true;
    form->tmrMouse_Timer();
    form->tmrMouse_Timer();
    EXPECT_TRUE(m.gblnSpeechToggledOff) << "toggled once, not twice";
    // A menu item waits while speech is off, and goes once it may be spoken.
    f.mstrMenuItemText = u"&Options";
    form->chkSpeech->Value(forms::CheckBox::kUnchecked);
    form->tmrMouse_Timer();
    EXPECT_EQ(f.mstrMenuItemText, u"&Options");
    form->chkSpeech->Value(forms::CheckBox::kChecked);
    form->tmrMouse_Timer();
    EXPECT_TRUE(f.mstrMenuItemText.empty());
    // A window to bring to the front.
    win::model::ActivateWindow(ie.frame);
    form->Show();
    f.mhwndBringToFront = form->hWnd();
    form->tmrMouse_Timer();
    EXPECT_EQ(win::GetForegroundWindow(), form->hWnd());
    EXPECT_EQ(f.mhwndBringToFront, 0u);
    form->Hide();
}

class TooltipSpeech : public SpeechTest {};

TEST_F(TooltipSpeech, ATooltipIsSpokenAtTheNextTickOrDropped) {
    auto& f = program.state.frmMainAct;
    auto& m = program.state.modMain;
    frmMainAct& main = Form();
    program.SetMainForm(form_);
    main.cmbVoices->AddItem(u"Streaming Kate");
    const int own = main.cmbVoices->ListIndex();
    dm::Program other(u"notepad.exe");
    const auto dialog = dm::BuildDialog(other, u"Notes", u"", {0, 0, 200, 100});
    win::model::ActivateWindow(dialog.dialog);
    struct Case {
        const char* why;
        bool readOptions;
        bool playing;
        bool streaming;
        bool spoken;
    };
    const Case cases[] = {
        {"spoken", true, false, false, true},
        {"options are not read aloud: dropped", false, false, false, false},
        {"a Play speaks: dropped", true, true, false, false},
        {"a streaming voice: dropped", true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        engine->Reset();
        m.gblnReadOptions = c.readOptions;
        f.blnSpeakingSelection = c.playing;
        main.cmbVoices->ListIndex(c.streaming ? main.cmbVoices->ListCount() - 1 : own);
        m.gastrWords.clear();
        f.mstrScreenReadText = u"Play  selection";
        main.tmrFocus_Timer();
        EXPECT_TRUE(f.mstrScreenReadText.empty())
            << (logged.empty() ? "" : text::ToUtf8(logged.back()));
        EXPECT_EQ(Spoken().size(), c.spoken ? 1u : 0u);
        if (c.spoken) {
            EXPECT_EQ(m.gastrWords, (std::vector<std::u16string>{u"Play", u"", u"selection"}));
        }
    }
}

}  // namespace
}  // namespace vl::app::testing
