// The hover reader: its timer, its guarded pass, the text it hands over and the window
// functions its readers share, on the model desktop.
#include <gtest/gtest.h>

#include <string>

#include "app/mainform/frmMainAct.h"
#include "app/reading/VLConds.h"
#include "app/shell/tests/program_fixture.h"
#include "platform/desktop/pointer.h"
#include "platform/desktop/program.h"
#include "platform/desktop/program_windows.h"
#include "platform/forms/control_kind.h"
#include "platform/oleacc/model.h"
#include "platform/win/clock.h"
#include "platform/win/message_queue.h"

namespace vl::app::testing {
namespace {

using namespace std::chrono_literals;

// Holds a hover reader on a clock that moves only when told to, so timer tests are exact to the
// millisecond. Whether a pass ran is read from the shared program state, not from the reader
// itself.
class HoverReaderTest : public ProgramTest {
protected:
    // A pass leaves the window under the pointer behind; a marker shows whether one ran.
    static constexpr win::HWND kNoPass = 0x7fff'0001;
    // Asking also sets the marker again, so each answer covers only the time since the previous
    // call. A test therefore calls it once and drops the result before the step it wants to
    // observe.
    bool PassRan() {
        const bool ran = program.state.modMain.glngHwndUnderMouse != kNoPass;
        program.state.modMain.glngHwndUnderMouse = kNoPass;
        return ran;
    }
    // Moving the clock only makes a timer due; its tick is a message and runs when the queue is
    // emptied, so both steps are needed.
    void Tick(std::chrono::milliseconds by) {
        (*clock)->Advance(by);
        win::DoEvents();
    }

    // Declared before the reader, so it is in place when the reader is built and is destroyed
    // after it. It is optional so that a test can give the virtual clock up.
    std::optional<win::ScopedVirtualClock> clock{std::in_place};
    VLConds access{program};
};

TEST_F(HoverReaderTest, TimerRunsAtTwoHundredUntilDelayIsSetAndStartsOnce) {
    // A delay of 0 means none was set; the timer then uses 200 milliseconds, while Delay itself
    // still reports 0.
    EXPECT_EQ(access.Delay(), 0);
    access.Start();
    access.Start();
    EXPECT_EQ(access.TimerInterval(), 200u);
    // Sets the marker; the result is of no interest.
    PassRan();
    Tick(199ms);
    EXPECT_FALSE(PassRan());
    Tick(1ms);
    EXPECT_TRUE(PassRan());

    // A new delay takes effect on the running timer and counts from this moment: nothing at 299
    // milliseconds, a pass at 300.
    access.Delay(300);
    EXPECT_EQ(access.Delay(), 300);
    Tick(299ms);
    EXPECT_FALSE(PassRan());
    Tick(1ms);
    EXPECT_TRUE(PassRan());

    // A second Start made no second timer: after Quit nothing ticks.
    access.Quit();
    // Quitting twice must do no harm.
    access.Quit();
    // Longer than both intervals used above, so a timer left over from either Start would have
    // ticked by now.
    Tick(1000ms);
    EXPECT_FALSE(PassRan());
    EXPECT_FALSE(access.Running());
}

TEST_F(HoverReaderTest, PassStartedDuringAPassReturnsAtOnceAndTheGuardIsReleased) {
    PassRan();
    // Setting the flag by hand stands for a pass that is still under way. The call must return
    // before it touches the window under the pointer, which is where the marker sits.
    program.state.modMain.gblnRetrieving = true;
    access.RetrieveWindowText();
    EXPECT_FALSE(PassRan());

    program.state.modMain.gblnRetrieving = false;
    access.RetrieveWindowText();
    EXPECT_TRUE(PassRan());
    // A pass that leaves the guard set would block every later one, so it must be released at the
    // end.
    EXPECT_FALSE(program.state.modMain.gblnRetrieving);
}

TEST_F(HoverReaderTest, PlayOrMp3InProgressLeavesThePassIdle) {
    // Each flag is tried alone: it is cleared at the end of its turn, so the second result does
    // not rest on the first flag.
    for (bool* busy :
         {&program.state.frmMainAct.blnSpeakingSelection, &program.state.frmMainAct.blnMakingMP3}) {
        *busy = true;
        PassRan();
        access.RetrieveWindowText();
        EXPECT_FALSE(PassRan());
        *busy = false;
    }
}

TEST_F(HoverReaderTest, PageTextIsHandedOverAndARepeatedCode99TextOnce) {
    struct Raised {
        std::u16string role, text;
        std::int32_t status, words, code;
    };
    // The handler receives views, which need not outlive the call, so the record keeps its own
    // copies.
    std::vector<Raised> raised;
    access.AccessibilityText = [&](std::u16string_view role, std::u16string_view text,
                                   std::int32_t status, std::int32_t words, std::int32_t code) {
        raised.push_back({std::u16string(role), std::u16string(text), status, words, code});
    };
    struct Case {
        std::int16_t code;
        std::u16string text;
        bool raised;
    };
    // Only code 99 is checked against the remembered text, and only code 99 changes it. "Search"
    // under code 1 is raised both times, and the next code 99 "Search" is still held back.
    // "Another" then replaces the memory, so the last "Search" is raised again.
    const Case cases[] = {
        {99, u"Search", true},  {99, u"Search", false}, {1, u"Search", true},
        {1, u"Search", true},   {99, u"Search", false}, {2, u"Menu", true},
        {99, u"Another", true}, {99, u"Search", true},
    };
    for (const Case& c : cases) {
        const auto before = raised.size();
        // The 7 comes back as the word count. The role is empty and the status is 3 for page text,
        // whatever the code.
        access.SpeakIEText(7, c.code, c.text);
        ASSERT_EQ(raised.size() - before, c.raised ? 1u : 0u) << c.code << " " << c.text.size();
        if (c.raised) {
            EXPECT_EQ(raised.back().role, u"");
            EXPECT_EQ(raised.back().text, c.text);
            EXPECT_EQ(raised.back().status, 3);
            EXPECT_EQ(raised.back().words, 7);
            EXPECT_EQ(raised.back().code, c.code);
        }
    }
    // Once the stop has cleared the memory, the same text is read again.
    program.state.modMain.gstrLastCode99Text.clear();
    access.SpeakIEText(0, 99, u"Search");
    EXPECT_EQ(raised.back().text, u"Search");

    // A failing handler does not end the caller's step.
    access.AccessibilityText = [](auto...) { vb::Raise(5); };
    EXPECT_NO_THROW(access.SpeakIEText(0, 1, u"x"));
}

TEST_F(HoverReaderTest, BrowserClassesAndDropDowns) {
    struct Case {
        std::u16string_view windowClass;
        bool valid, dropDown;
    };
    const Case cases[] = {
        {u"IEFrame", true, false},
        {u"CabinetWClass", true, false},
        {u"ExploreWClass", true, false},
        {u"BrowserFrameClass", true, false},
        {u"Internet Explorer_Server", true, false},
        {u"MozillaUIWindowClass", true, false},
        {u"NS_AE_WindowClass", true, false},
        {u"MozillaWindowClass", true, false},
        {u"ComboLBox", true, true},
        {u"Internet Explorer_TridentCmboBx", true, true},
        {u"Internet Explorer_TridentLstBox", false, false},
        {u"Notepad", false, false},
        {u"", false, false},
    };
    for (const Case& c : cases) {
        // The flag starts as the opposite of what is expected, so the call has to write it in both
        // directions; a value left over from the previous case cannot pass.
        program.state.modMain.gblnOverBrowserCombo = !c.dropDown;
        EXPECT_EQ(access.ValidBrowserType(c.windowClass), c.valid);
        EXPECT_EQ(program.state.modMain.gblnOverBrowserCombo, c.dropDown);
    }
}

TEST_F(HoverReaderTest, WindowWalksFindTheDocumentAndTheFirefoxFrame) {
    desktop::model::Program browser{u"iexplore.exe"};
    const auto ie = desktop::model::BuildInternetExplorer(browser, u"Page", {0, 0, 800, 600});
    const auto pageControl = desktop::model::BuildPageControl(
        browser, ie.document, u"Internet Explorer_TridentCmboBx", {10, 10, 100, 30});

    // The search starts at a control inside the page and climbs. The document it meets is stored
    // in the shared state, and the caller's variable is moved there as well.
    win::HWND walked = pageControl;
    access.FindWindowHandles(walked);
    EXPECT_EQ(program.state.modMain.glngIEServerHwnd, ie.document);
    EXPECT_EQ(walked, ie.document);

    walked = ie.statusBar;  // beside the document, not in it: walked to the frame
    EXPECT_EQ(VLConds::FindIEServerWindow(walked), 0);
    EXPECT_EQ(walked, ie.frame);
    // A null window ends the walk at once with no result.
    walked = 0;
    EXPECT_EQ(VLConds::FindIEServerWindow(walked), 0);

    desktop::model::Program firefox{u"firefox.exe"};
    const auto ff = desktop::model::BuildFirefox(firefox, u"Page", {0, 0, 800, 600});
    EXPECT_EQ(VLConds::FindMozillaTopWindow(ff.content), ff.frame);
    EXPECT_EQ(VLConds::FindMozillaTopWindow(ff.frame), ff.frame);
    // A window outside Firefox is given back unchanged, so a result other than 0 does not by
    // itself mean that a Firefox frame was found.
    EXPECT_EQ(VLConds::FindMozillaTopWindow(ie.document), ie.document);
    EXPECT_EQ(VLConds::FindMozillaTopWindow(0), 0);
}

TEST_F(HoverReaderTest, RememberedBrowserStaysWhileTheSameBrowserShowsAnotherWindow) {
    desktop::model::Program firefox{u"firefox.exe"};
    // Same executable name but a separate process: the two browsers can be told apart only by
    // their process and thread, not by name.
    desktop::model::Program other{u"firefox.exe"};
    const auto first = desktop::model::BuildFirefox(firefox, u"One", {0, 0, 800, 600});
    const auto second = desktop::model::BuildFirefox(firefox, u"Two", {0, 0, 800, 600});
    const auto third = desktop::model::BuildFirefox(other, u"Three", {0, 0, 800, 600});

    access.RememberBrowserWindow(first.content);
    EXPECT_EQ(access.BrowserHwnd, first.frame);
    EXPECT_EQ(access.BrowserProcessId, firefox.processId());
    EXPECT_EQ(access.BrowserThreadId, firefox.threadId());

    // The second window belongs to the process already remembered, so the first frame stays. The
    // third comes from another process, and frame and process id are replaced together.
    access.RememberBrowserWindow(second.content);
    EXPECT_EQ(access.BrowserHwnd, first.frame);

    access.RememberBrowserWindow(third.content);
    EXPECT_EQ(access.BrowserHwnd, third.frame);
    EXPECT_EQ(access.BrowserProcessId, other.processId());
}

TEST_F(HoverReaderTest, AccessibleObjectsAreReadOnceAndContainersForgetTheLastText) {
    using namespace oleacc;
    std::vector<std::u16string> raised;
    access.AccessibilityText = [&](std::u16string_view role, std::u16string_view text,
                                   std::int32_t status, std::int32_t words, std::int32_t code) {
        raised.push_back(std::u16string(role) + u"|" + std::u16string(text));
        // Text from accessible objects carries status 4, where page text carries 3, and both
        // numbers after it are expected to be 0.
        EXPECT_EQ(status, 4);
        EXPECT_EQ(words + code, 0);
    };
    desktop::model::Program other{u"other.exe"};
    const win::HWND window = other.CreateWindow({.className = u"Notepad",
                                                 .title = u"notes",
                                                 .style = win::WS_VISIBLE,
                                                 .rect = {0, 0, 400, 400}});
    // Its window class is that of the program's own forms, which is how the reader can tell it
    // from the other window.
    const win::HWND ownForm = other.CreateWindow({.className = std::u16string(forms::kFormClass),
                                                  .title = u"Vocaline",
                                                  .style = win::WS_VISIBLE,
                                                  .rect = {500, 0, 600, 100}});
    // One object per 20-pixel column of the window.
    const auto cell = [](int column) { return win::RECT{column * 20, 0, column * 20 + 20, 20}; };
    const auto object = [&](int column, LONG role, ULONG state, std::u16string name,
                            std::u16string value = {}) {
        return model::AccessibleSpec{.rect = cell(column),
                                     .role = role,
                                     .state = state,
                                     .name = std::move(name),
                                     .value = std::move(value)};
    };
    // Columns 1 to 5 have roles that are not read. The text fields in columns 6 to 9 show which
    // string is taken: a plain one gives its value, while a read-only, linked or traversed one
    // gives its name.
    model::RegisterAccessible(
        window,
        {.rect = {0, 0, 400, 400},
         .children = {
             object(0, ROLE_SYSTEM_PUSHBUTTON, 0, u"OK"), object(1, ROLE_SYSTEM_PANE, 0, u"p"),
             object(2, ROLE_SYSTEM_CELL, 0, u"c"), object(3, ROLE_SYSTEM_DIALOG, 0, u"d"),
             object(4, ROLE_SYSTEM_MENUPOPUP, 0, u"m"), object(5, ROLE_SYSTEM_MENUITEM, 0, u"i"),
             object(6, ROLE_SYSTEM_TEXT, 0, u"Label", u"typed"),
             object(7, ROLE_SYSTEM_TEXT, STATE_SYSTEM_READONLY, u"Fixed", u"v"),
             object(8, ROLE_SYSTEM_TEXT, STATE_SYSTEM_LINKED, u"Link", u"v"),
             object(9, ROLE_SYSTEM_TEXT, STATE_SYSTEM_TRAVERSED, u"Seen", u"seen value"),
             object(10, ROLE_SYSTEM_GROUPING, 0, u"Group"),
             object(11, ROLE_SYSTEM_PUSHBUTTON, 0, u"Vocaline")}});
    model::RegisterAccessible(ownForm, {.rect = {500, 0, 600, 100},
                                        .children = {{.rect = {500, 0, 520, 20},
                                                      .role = LONG(ROLE_SYSTEM_GROUPING),
                                                      .name = u"Options"}}});

    struct Step {
        int column;  // -1: the own form's frame
        std::u16string_view underClass;
        bool speakingOwnText;
        std::u16string_view expected;  // empty: nothing raised
    };
    // Coming back to the button after each unread role shows that the role cleared the remembered
    // text; otherwise the second "OK" would be held back as a repeat. Column 9 gives its name
    // normally but its value when the class under the pointer is a drop-down list. A grouping is
    // read in the foreign window, yet not on our own form.
    const Step steps[] = {
        {0, u"", false, u"push button|OK"},
        {0, u"", false, u""},                // staying on it
        {1, u"", false, u""},                // a pane forgets the button...
        {0, u"", false, u"push button|OK"},  // ...which is read again
        {2, u"", false, u""},
        {0, u"", false, u"push button|OK"},
        {3, u"", false, u""},
        {0, u"", false, u"push button|OK"},
        {4, u"", false, u""},
        {0, u"", false, u"push button|OK"},
        {5, u"", false, u""},
        {0, u"", false, u"push button|OK"},
        {6, u"", false, u"editable text|typed"},
        {7, u"", false, u"editable text|Fixed"},
        {8, u"", false, u"editable text|Link"},
        {9, u"", false, u"editable text|Seen"},
        {1, u"", false, u""},
        {9, u"ComboLBox", false, u"editable text|seen value"},
        {10, u"", false, u"grouping|Group"},
        {1, u"", false, u""},
        {-1, u"", false, u""},  // the frame of our own form
        {11, u"", true, u""},   // our own name while speaking our own controls
        {11, u"", false, u"push button|Vocaline"},
    };
    for (const Step& step : steps) {
        // Both values are inputs that the reader takes from the shared state, so they are set
        // before every call and cannot carry over from the previous step.
        program.state.modMain.gstrClassUnderMouse = step.underClass;
        program.state.modMain.gblnSpeakingOwnText = step.speakingOwnText;
        const auto before = raised.size();
        access.ReadAccessibleAtPoint(step.column < 0 ? win::POINT{510, 10}
                                                     : win::POINT{step.column * 20 + 10, 10});
        // Fatal on purpose: if nothing was raised, the comparison below would read an older entry,
        // or none at all.
        ASSERT_EQ(raised.size(), before + (step.expected.empty() ? 0u : 1u))
            << "column " << step.column;
        if (!step.expected.empty()) {
            EXPECT_EQ(raised.back(), step.expected) << "column " << step.column;
        }
    }
}

TEST_F(HoverReaderTest, OwnControlsAreReadOnTheFifthPassAndThenEveryTenth) {
    std::vector<int> readAt;
    int pass = 0;
    // Notes the number of the pass in which something was read; the text itself does not matter
    // here.
    access.AccessibilityText = [&](auto...) { readAt.push_back(pass); };
    desktop::model::Program other{u"other.exe"};
    const win::HWND window = other.CreateWindow(
        {.className = u"Notepad", .style = win::WS_VISIBLE, .rect = {0, 0, 100, 100}});
    // The control's text changes at every pass, so each reading raises something.
    oleacc::model::Registration shown = 0;
    // The name is as many letters long as the pass number, so no two passes show the same text and
    // the check for repeats never hides a reading. Passes 1 to 4 are skipped, the fifth reads, and
    // then ten passes go by from one reading to the next: 5, 15, 25.
    for (pass = 1; pass <= 25; ++pass) {
        oleacc::model::UnregisterAccessible(shown);
        shown = oleacc::model::RegisterAccessible(
            window, {.rect = {0, 0, 100, 100},
                     .role = LONG(oleacc::ROLE_SYSTEM_PUSHBUTTON),
                     .name = std::u16string(static_cast<std::size_t>(pass), u'x')});
        access.ReadOwnControl({50, 50});
    }
    EXPECT_EQ(readAt, (std::vector<int>{5, 15, 25}));
}

TEST_F(HoverReaderTest, WaitSecondsPassesOnTheVirtualClock) {
    const auto start = win::Now();
    (*clock)->SetAutoAdvance(true);
    // With automatic advance the clock jumps over the wait, so the half second costs no real time
    // but still shows on the clock as exactly 500 milliseconds.
    VLConds::WaitSeconds(0.5f);
    EXPECT_EQ(win::Now() - start, 500ms);
}

TEST_F(HoverReaderTest, Mp3BoxFollowsWindowsVersionAndFirefox) {
    // The passes are called directly here and no timer interval is checked, so the virtual clock
    // is given up.
    clock.reset();
    auto form = DialogForm();
    // The form's own reader is used and not the fixture's, because the check box to be switched
    // belongs to this form.
    VLConds& reader = form->access();
    // The pass finds a Firefox page under the pointer where Firefox is handled at all.
    desktop::model::Program firefox{u"firefox.exe"};
    desktop::model::BuildFirefox(firefox, u"Page", {0, 0, 400, 400});
    // The point lies within the Firefox window, which spans 0 to 400 in both directions. The
    // window stays there for all cases; only the flag for Firefox support decides whether it
    // counts.
    desktop::model::MovePointer({200, 200});
    program.state.modMain.gblnFirefoxByAccessibility = true;
    struct Case {
        bool windows8, overFirefox, enabled;
    };
    // The box is disabled in one combination only: Windows 8 without a supported Firefox page
    // under the pointer.
    const Case cases[] = {
        {true, false, false}, {true, true, true}, {false, false, true}, {false, true, true}};
    for (const Case& c : cases) {
        program.state.modMain.gblnWindows8 = c.windows8;
        program.state.modMain.gblnFirefoxSupported = c.overFirefox;
        // Set to the opposite of the expected state first, so the pass itself has to switch the
        // box, whether on or off.
        form->chkMP3->Enabled(!c.enabled);
        reader.RetrieveWindowText();
        EXPECT_EQ(form->chkMP3->Enabled(), c.enabled) << c.windows8 << c.overFirefox;
    }
    form->Unload();
}

}  // namespace
}  // namespace vl::app::testing
