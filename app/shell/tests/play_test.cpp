// The toolbar's Play: the selection of the page in front spoken through the real speech service
// with each word highlighted, the second press as Stop (heard by another process on the settings
// bus), the PDF reader's own reading, the empty selection, the pause between quick presses with
// a streaming voice, and a failing page reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/ComCalls.h"
#include "app/shell/frmVLMessage.h"
#include "app/shell/tests/speech_fixture.h"
#include "interfaces/QLCOMMUNICATIONCONTROLLib.h"
#include "interfaces/prjToolbar.h"
#include "platform/desktop/pointer.h"
#include "platform/desktop/program.h"
#include "platform/desktop/program_windows.h"
#include "platform/win/window.h"
#include "tests/bus/receiver_process.h"

namespace vl::app::testing {
namespace {

namespace dm = desktop::model;

// The tests press the toolbar's Play on a form built over doubles and modelled windows, then judge
// the press by what was recorded. A typical test calls Start, puts a browser in front with
// BrowserInFront, calls VLToolbar_Play and lets SpeakToTheEnd deliver the word events. The outcome
// is read from the calls logged for the page and toolbar doubles, the words the engine received,
// the message window and the flags in program.state, which handlers and tests share. Start has to
// come before any use of form_, since it creates the form, the toolbar and the controller.
constexpr const char* kPlayToolbarRecord = "Toolbar.clsToolbar";

class Play : public SpeechTest {
protected:
    // The program with its main form (the options dialog's load), the speech service, a toolbar
    // and a settings-bus controller, on a virtual clock that starts where the real one stands, or
    // at `start`.
    void Start(std::optional<win::StartTick> start = std::nullopt) {
        // The clock is in place before the form is created, so the form's load already runs on
        // virtual time and its waits cost no real time.
        if (start)
            clock_.emplace(*start, win::VirtualTime::AutoAdvance);
        else
            clock_.emplace(win::VirtualTime::AutoAdvance);
        Form();
        program.SetMainForm(form_);
        auto& f = program.state.frmMainAct;
        f.VLToolbar = CreateObject<IDispatch>(CLSID_clsToolbar);
        auto controller = CreateObject<IqlCommunicationController>(CLSID_qlCommunicationController);
        // The state keeps the second interface of the controller, and that reference holds the
        // object once the local pointer goes. An ASSERT failing in this helper returns from Start
        // only, not from the test that called it.
        ASSERT_EQ(controller->QueryInterface(IID_IqlCommunicationController2,
                                             f.mobjController2.put_void()),
                  S_OK);
        // String 7 becomes the caption and string 6 the text of the message for an empty
        // selection, which Message() joins as "Nothing to read|Select some text first."
        f.strings[6] = u"Select some text first.";
        f.strings[7] = u"Nothing to read";
        program.state.modMain.gblnHighlight = true;
    }

    // A browser page in front, the pointer last over its document, with this selection.
    void BrowserInFront(const std::string& selection) {
        Script(kHtmlDouble, "getSelection=" + selection + "\n");
        const auto browser = dm::BuildInternetExplorer(ie_, u"Page", {0, 0, 800, 600});
        // The two handles differ on purpose: the frame is the window in front, while the document
        // window is the one the page reader is started on and asked for its selection.
        program.state.frmMainAct.mhwndForeground = browser.frame;
        program.state.frmMainAct.hwndLastIEWindow = browser.document;
    }

    // Word events delivered until the request's end of text has come.
    void SpeakToTheEnd() {
        // The limit of 100 passes turns an end of text that never comes into a failed assertion
        // instead of an endless loop.
        for (int pass = 0; pass < 100 && program.state.modMain.gblnSpeaking; ++pass)
            DeliverEvents();
        ASSERT_FALSE(program.state.modMain.gblnSpeaking) << "the end of text arrived";
    }

    // The calls are kept in the order they were made, so back() is the state the button shows now:
    // True for Stop, False for Play.
    std::vector<std::string> PlayButton() {
        std::vector<std::string> found;
        for (const auto& call : Calls(kPlayToolbarRecord))
            if (call.starts_with("SetPlayButtonGraphic(")) found.push_back(call);
        return found;
    }

    // A window that is not loaded or is hidden gives an empty string; otherwise the result is the
    // caption, a bar and the text.
    std::u16string Message() {
        frmVLMessage& window = program.MessageWindow();
        if (!window.IsLoaded() || !window.Visible()) return u"";
        return window.Caption() + u"|" + window.txtVLMessage->Text();
    }

    // A member rather than a local of BrowserInFront, so the modelled browser lasts as long as the
    // test while the state holds its window handles.
    dm::Program ie_{u"iexplore.exe"};
};

// In "Dr. Who. 3.5" the first two stops are followed by a blank and gain a second one, while the
// stop between 3 and 5 has a digit after it and stays. In "Wait..." each stop is followed by
// another stop or by nothing, so all three gain a blank.
TEST(PlayText, AFullStopGainsABlankUnlessADigitFollows) {
    const struct {
        std::u16string in, out;
        const char* why;
    } cases[] = {
        {u"Dr. Who. 3.5", u"Dr.  Who.  3.5", "sentence ends spaced, the decimal point kept"},
        {u"Stop.Go", u"Stop. Go", "a full stop before a letter"},
        {u"end.", u"end. ", "a full stop at the end"},
        {u"1.2.3 and .5", u"1.2.3 and .5", "every full stop before a digit"},
        {u"Wait...", u"Wait. . . ", "each of several"},
        {u"", u"", "nothing"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(frmMainAct::SpacedSentences(c.in), c.out) << c.why;
}

TEST_F(Play, TheSelectionIsSpokenWithEachWordHighlightedAndTheButtonShowsStopMeanwhile) {
    Start();
    BrowserInFront("  Read the 3.5 page.  ");
    // The control builds its unit from the page's selection: the unit's words are spoken, with
    // the empty one it answers past its last.
    Script(kHtmlDouble,
           "getSelection=  Read the 3.5 page.  \ngetSpeechTextArraySize=4\n"
           "getOrigTextArraySize=4\ngetSpeechTextArrayEntry[0]=Read\n"
           "getSpeechTextArrayEntry[1]=the\ngetSpeechTextArrayEntry[2]=3.5\n"
           "getSpeechTextArrayEntry[3]=page.\n");
    form_->VLToolbar_Play();
    auto& f = program.state.frmMainAct;
    EXPECT_TRUE(f.blnSpeakingSelection);
    const std::string window = std::to_string(f.hwndLastIEWindow);
    auto calls = Calls(kHtmlDouble);
    // Only the first seven calls are compared, as the opening sequence of the press. The min keeps
    // resize from padding a shorter record with empty strings, which would blur the failure
    // message.
    calls.resize(std::min<std::size_t>(calls.size(), 7));
    // The order matters: old highlighting and hover reading are cleared before the reader starts
    // on the window, and the selection is required for the build before the unit is taken from it.
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "unhighlight()", "killHover()", "startFromHwnd(" + window + ")",
                         "getSpeechText()", "getSelection(" + window + ")",
                         "requireSelectionForBuild(True)", "getSelection(" + window + ")"}));
    EXPECT_EQ(Spoken(), std::vector<std::string>{"A.Speak 1 -1 [Read][the][3.5][page.][]"});
    // The press first sets the button back to Play and turns it to Stop once the reading is under
    // way, hence False and then True.
    EXPECT_EQ(PlayButton(), (std::vector<std::string>{"SetPlayButtonGraphic(False)",
                                                      "SetPlayButtonGraphic(True)"}));

    SpeakToTheEnd();
    // Words 0 to 3 are the four scripted entries, and 4 is the empty entry spoken after the last
    // one. The call with -2 comes once, ahead of the first word.
    EXPECT_EQ(
        HtmlCalls("highlightWord"),
        (std::vector<std::string>{"highlightWord(-2)", "highlightWord(0)", "highlightWord(1)",
                                  "highlightWord(2)", "highlightWord(3)", "highlightWord(4)"}));
    EXPECT_FALSE(f.blnSpeakingSelection) << "the end of text ends the Play state";
    EXPECT_EQ(PlayButton().back(), "SetPlayButtonGraphic(False)");
}

// What the hover reader's last pass left behind does not decide how the selection is read: it is
// the page's, its unit coloured, each word highlighted and its end ending the Play state.
TEST_F(Play, TheSelectionIsThePagesWhateverTheLastPassMarked) {
    Start();
    BrowserInFront("one two");
    Script(kHtmlDouble,
           "getSelection=one two\ngetSpeechTextArraySize=2\ngetOrigTextArraySize=2\n"
           "getSpeechTextArrayEntry[0]=one\ngetSpeechTextArrayEntry[1]=two\n");
    auto& m = program.state.modMain;
    const struct {
        bool ownText;
        std::int16_t textCode;
        const char* why;
    } cases[] = {
        {true, TextCode::Point,
         "a pass over the options dialog marked the program's own texts, and the pointer went "
         "from there straight to the toolbar"},
        {false, TextCode::SpeakOnly,
         "continuous reading last took a unit spoken once (never painted), then hover reading "
         "went off"},
        {true, TextCode::SpeakOnly, "both"},
    };
    for (const auto& c : cases) {
        // The double's record grows over all cases of the loop, so the count taken before the
        // press marks where this case's calls begin.
        const std::size_t before = Calls(kHtmlDouble).size();
        // Both marks are set anew for each case, because the reading of the case before may have
        // changed them.
        m.gblnSpeakingOwnText = c.ownText;
        m.gintLastTextCode = c.textCode;
        form_->VLToolbar_Play();
        SpeakToTheEnd();
        std::vector<std::string> shown;
        const auto calls = Calls(kHtmlDouble);
        for (std::size_t i = before; i < calls.size(); ++i)
            if (calls[i] == "highlight()" || calls[i].starts_with("highlightWord("))
                shown.push_back(calls[i]);
        // Two scripted words give indexes 0 and 1, and 2 is the empty closing entry. The leading
        // highlight() shows that the unit was painted, which a leftover SpeakOnly code must not
        // prevent.
        EXPECT_EQ(shown,
                  (std::vector<std::string>{"highlight()", "highlightWord(-2)", "highlightWord(0)",
                                            "highlightWord(1)", "highlightWord(2)"}))
            << c.why;
        EXPECT_FALSE(program.state.frmMainAct.blnSpeakingSelection) << c.why;
    }
}

TEST_F(Play, ASecondPressStopsTheReadingAndTellsTheAddOnsThreeTimes) {
    // The receiver is ready before the program starts, so it cannot miss anything sent on the bus.
    bus_test::ReceiverProcess receiver;
    ASSERT_TRUE(receiver.ready());
    Start();
    BrowserInFront("one two three");
    ASSERT_EQ(engine->put_Threaded(VARIANT_TRUE), S_OK);
    form_->VLToolbar_Play();
    // The second press counts as Stop only while the Play state is on, so the test ends here if
    // the first press did not set it.
    ASSERT_TRUE(program.state.frmMainAct.blnSpeakingSelection);
    const auto spokenBefore = Spoken().size();

    form_->VLToolbar_Play();
    EXPECT_FALSE(program.state.frmMainAct.blnSpeakingSelection);
    EXPECT_EQ(Spoken().size(), spokenBefore) << "nothing new is fetched or spoken";
    EXPECT_EQ(PlayButton().back(), "SetPlayButtonGraphic(False)");
    // The stops reach another process, so the lines may arrive some time after the press returns;
    // the test reads on until exactly three are there or the limit passes.
    EXPECT_TRUE(receiver.ReadUntil(
        [](const std::vector<std::string>& lines) {
            return std::count(lines.begin(), lines.end(), "1 OnStopSpeech") == 3;
        },
        10'000))
        << "the receiver heard each of the three stops";
    EXPECT_EQ(receiver.Quit(), 0);
}

TEST_F(Play, WithThePdfReaderInFrontThePlugInIsAskedAndTheProgramSpeaksNothing) {
    bus_test::ReceiverProcess receiver;
    ASSERT_TRUE(receiver.ready());
    Start();
    dm::Program reader{u"AcroRd32.exe"};
    const auto pdf = dm::BuildPdfViewer(reader, u"Manual.pdf", {0, 0, 800, 600});
    program.state.frmMainAct.mhwndForeground = pdf.frame;
    form_->VLToolbar_Play();

    // The request on the bus carries the handle of the reader's frame, the window that was in
    // front at the press.
    EXPECT_TRUE(receiver.WaitForLine("1 OnSpeakSelection " + std::to_string(pdf.frame)))
        << (receiver.lines().empty() ? "" : receiver.lines().back());
    EXPECT_TRUE(Spoken().empty());
    EXPECT_TRUE(program.state.frmMainAct.blnSpeakingSelection);
    EXPECT_EQ(PlayButton().back(), "SetPlayButtonGraphic(True)");
    // The tick belongs to requests the program speaks itself; a reading left to the plug-in does
    // not set it.
    EXPECT_EQ(program.state.frmMainAct.mlngLastPlayTick, 0u);
    EXPECT_EQ(receiver.Quit(), 0);
}

// Three blanks count as no selection at all: the user gets the message, and the Play state is off
// again after the press.
TEST_F(Play, ASelectionOfBlanksIsReportedAndNothingIsSpoken) {
    Start();
    BrowserInFront("   ");
    form_->VLToolbar_Play();
    EXPECT_EQ(Message(), u"Nothing to read|Select some text first.");
    EXPECT_TRUE(Spoken().empty());
    EXPECT_FALSE(program.state.frmMainAct.blnSpeakingSelection);
    // The message window is still open after the press, so the test closes it itself.
    program.UnloadMessageWindows();
}

TEST_F(Play, StopAllStopsSpeechAndLeavesThePageAloneWhileTheFormLoads) {
    Start();
    auto& f = program.state.frmMainAct;
    for (const bool loading : {true, false}) {
        SCOPED_TRACE(loading ? "during the load" : "after the load");
        // The page's record and the engine's are both cleared in each round, so the counts below
        // belong to this StopAll alone.
        std::filesystem::remove(DoublesFolder() / (std::string(kHtmlDouble) + ".calls"));
        ASSERT_EQ(engine->Reset(), S_OK);
        f.mblnInFormLoad = loading;
        f.blnSpeakingSelection = program.state.modMain.gblnSpeaking = true;
        // The read state starts at 0 so that the 1 checked below can only have been written by
        // StopAll.
        program.state.modMain.glngReadState = 0;
        form_->access_StopAll();
        EXPECT_FALSE(f.blnSpeakingSelection);
        EXPECT_EQ(program.state.modMain.glngReadState, 1);
        EXPECT_EQ(EngineCalls(), std::vector<std::u16string>{u"A.Stop"});
        EXPECT_EQ(HtmlCalls("unhighlight").size(), loading ? 0u : 1u);
    }
    f.mblnInFormLoad = false;
}

TEST_F(Play, SpeechToggledOffIsSwitchedOnBeforeTheSelectionIsRead) {
    Start();
    BrowserInFront("Back again");
    program.state.modMain.gblnSpeechToggledOff = true;
    // Any value other than 0 would do here; it lets the check below show that switching speech on
    // also clears the remembered key state.
    program.state.modMain.glngLastCtrlState = -127;
    program.state.modMain.gblnLastPassRead = true;  // the toggle acts only after a pass that read
    form_->VLToolbar_Play();
    EXPECT_FALSE(program.state.modMain.gblnSpeechToggledOff);
    EXPECT_EQ(program.state.modMain.glngLastCtrlState, 0);
}

TEST_F(Play, TheMp3ButtonIsEnabledOnlyInSelectionModeOffSecurePages) {
    Start();
    const struct {
        const char* why;
        bool selectionMode, secure, stopButton;
        const char* sent;  // the MP3 button's state sent, "" for none
        bool playSpeaking = false;
    } cases[] = {
        {"Play shown, selection mode", true, false, false, "On"},
        {"Play shown, hover mode: the button is left as it was", false, false, false, ""},
        {"Play shown on an https page", true, true, false, "Off"},
        {"Stop shown: SetPlayButtonState keeps to the page", true, false, true, "On"},
        {"while a Play request is spoken nothing turns it on", true, false, true, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Removing the record lets the whole list be compared with just the calls of this row.
        std::filesystem::remove(DoublesFolder() / (std::string(kPlayToolbarRecord) + ".calls"));
        form_->chkSelection->Value(c.selectionMode ? 1 : 0);
        program.state.frmMainAct.m_bln_SecureSite = c.secure;
        program.state.frmMainAct.blnSpeakingSelection = c.playSpeaking;
        form_->SetPlayButtonState(c.stopButton);
        std::vector<std::string> expected{std::string("SetPlayButtonGraphic(") +
                                          (c.stopButton ? "True" : "False") + ")"};
        // For an empty `sent` the graphic call must stand alone; as whole lists are compared, an
        // unexpected call for the MP3 button fails the row too.
        if (*c.sent)
            expected.push_back(std::string("SetTooltipStrings(MP3Button,") + c.sent + ",,,,,,)");
        EXPECT_EQ(Calls(kPlayToolbarRecord), expected);
    }
}

TEST_F(Play, SetCursorPositionMovesThePointerToTheTwipsOfAClientArea) {
    Start();
    const auto browser = dm::BuildInternetExplorer(ie_, u"Page", {100, 50, 900, 650});
    const win::POINT origin = win::ClientToScreen(browser.document, {0, 0});
    // 1507 twips are 100 whole pixels with 7 twips left over, which must not move the pointer
    // further, and 300 twips are exactly 20. Both are added to the screen position of the client
    // area's corner, not of the frame.
    EXPECT_TRUE(form_->SetCursorPosition(browser.document, 1507, 300));  // 15 twips a pixel
    EXPECT_EQ(desktop::GetCursorPos().x, origin.x + 100);
    EXPECT_EQ(desktop::GetCursorPos().y, origin.y + 20);
}

TEST_F(Play, AFailureEndsThePressLoggedWithThePlayStateReset) {
    Start();
    dm::Program reader{u"AcroRd32.exe"};
    program.state.frmMainAct.mhwndForeground =
        dm::BuildPdfViewer(reader, u"Manual.pdf", {0, 0, 800, 600}).frame;
    // With the PDF reader in front, Play has to go through the controller, so taking it away makes
    // the press fail midway.
    program.state.frmMainAct.mobjController2.reset();  // no settings bus to ask
    form_->VLToolbar_Play();
    EXPECT_FALSE(program.state.frmMainAct.blnSpeakingSelection);
    EXPECT_EQ(PlayButton().back(), "SetPlayButtonGraphic(False)");
    // An ASSERT, because back() on an empty log would be undefined.
    ASSERT_FALSE(logged.empty());
    EXPECT_NE(logged.back().find(u"VLToolbar_Play"), std::u16string::npos)
        << text::ToUtf8(logged.back());
    EXPECT_TRUE(failures.empty()) << "contained in the handler";
}

// Two presses 200 ms apart: with a streaming voice the second waits a second, with any other
// voice it does not; the gap is counted across the wrap of the 32-bit tick count as well.
struct QuickPresses {
    std::u16string voice;
    bool waits;
    bool acrossTheWrap;  // the first press just before the tick count wraps, the second after
};

class StreamingPause : public Play, public ::testing::WithParamInterface<QuickPresses> {};

TEST_P(StreamingPause, DelaysTheSecondOfTwoQuickPresses) {
    const QuickPresses& c = GetParam();
    if (c.acrossTheWrap)
        Start(win::StartTick{0xFFF0'0000u});
    else
        Start();
    auto& f = program.state.frmMainAct;
    // The unsigned subtraction gives the milliseconds left until 150 before the wrap; at tick
    // 0xFFF00000 that is 1,048,426. The 0.1 s pause of the press then brings the request to 50
    // before the wrap. The clock must not have passed the 150 mark yet, or the difference would
    // come out as almost a full round of the counter.
    if (c.acrossTheWrap)  // the first request goes 50 ms before the wrap (after its 0.1 s pause)
        (**clock_).Advance(win::Millis(std::uint32_t{0} - 150u - win::TickCount()));
    form_->cmbVoices->AddItem(c.voice);
    form_->cmbVoices->ListIndex(form_->cmbVoices->ListCount() - 1);
    // The voice was picked by its place at the end of the list, so the text is checked to make
    // sure the right one is selected.
    ASSERT_EQ(form_->cmbVoices->Text(), c.voice);
    BrowserInFront("Hello there");
    form_->VLToolbar_Play();
    SpeakToTheEnd();
    const std::uint32_t first = f.mlngLastPlayTick;
    if (c.acrossTheWrap) {
        // The first request must fall in the last 65,535 ms before the wrap and the second,
        // checked below, in the first 65,536 after it; otherwise the case would pass without
        // crossing the wrap.
        EXPECT_GT(first, 0xFFFF'0000u);
    }
    (**clock_).Advance(win::Millis(200));
    form_->VLToolbar_Play();
    SpeakToTheEnd();
    if (c.acrossTheWrap) {
        EXPECT_LT(f.mlngLastPlayTick, 0x1'0000u);
    }
    // Unsigned arithmetic keeps the gap right across the wrap: from 50 ms before it to tick 250
    // the result is 300, not a huge number.
    const std::uint32_t gap = f.mlngLastPlayTick - first;
    // The 200 ms between the presses plus a one-second wait make at least 1200. The comparison
    // works both ways, so another voice fails if it waits that long.
    EXPECT_EQ(gap >= 1200, c.waits) << gap << " ms between the two requests";
    EXPECT_GE(gap, 300u) << "the 0.1 s pause after the press is always there";
}

// Each kind of voice runs with and without the wrap. The lower-case "streaming Kate" must wait as
// well, so the capital letter must not decide.
INSTANTIATE_TEST_SUITE_P(Voices, StreamingPause,
                         ::testing::Values(QuickPresses{u"Streaming Kate", true, false},
                                           QuickPresses{u"Test Alice", false, false},
                                           QuickPresses{u"streaming Kate", true, true},
                                           QuickPresses{u"Test Alice", false, true}));

TEST_F(Play, TheToolbarsPlayEventReachesTheHandler) {
    Start();
    BrowserInFront("Clicked words");
    // The form subscribes to the toolbar held in the state, so this has to follow Start, which
    // creates that toolbar.
    form_->AdviseToolbarEvents();
    // The event is raised on the toolbar object by its dispatch id, so the press travels through
    // the event connection instead of a direct call to the handler.
    CallByName(program.state.frmMainAct.VLToolbar.get(), u"RaiseEvent",
               {com::Variant(static_cast<LONG>(DISPID_clsToolbar_Play))});
    EXPECT_TRUE(program.state.frmMainAct.blnSpeakingSelection);
    // Exactly one request shows that the single event ran the handler once.
    EXPECT_EQ(Spoken().size(), 1u);
}

}  // namespace
}  // namespace vl::app::testing
