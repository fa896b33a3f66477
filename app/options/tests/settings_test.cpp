// The options dialog's settings: the fill from settings.ini and TRSet.ini, OK's save and
// broadcast, Cancel and Reset. The toolbar and the pages' readers are recording doubles.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/mainform/frmMainAct.h"
#include "app/shell/ComCalls.h"
#include "app/shell/modMain.h"
#include "app/shell/tests/program_fixture.h"
#include "interfaces/prjToolbar.h"
#include "platform/base/text.h"
#include "platform/desktop/message_box.h"
#include "platform/forms/driving.h"
#include "platform/forms/form.h"
#include "platform/forms/keys.h"
#include "platform/testing/program_process.h"
#include "platform/win/files.h"
#include "platform/win/message_queue.h"

namespace vl::app::testing {
namespace {

// Follows the settings from the files to the controls and back. SetUp writes settings.ini and
// TRSet.ini to the data folder, and Dialog builds a form with voices and a recording toolbar but
// fills nothing. LoadSettings and LoadTRSettings then fill the controls, OK writes both files and
// tells the other processes, Cancel fills again from settings.ini, and Reset fills from the
// default files without saving. The order matters: files before the fill, and the voice list
// before LoadSettings, which picks from it.
constexpr char kToolbar[] = "Toolbar.clsToolbar";

// A user's settings.ini: every key away from the shipped defaults.
const std::string kSettings =
    "[DefaultSettings]\r\nVoice=Brian\r\nSpeed=59\r\nAutoRead=True\r\nAltKey=Ctl + K\r\n"
    "ContRead=True\r\nAlwaysStart=False\r\nShowIcon=True\r\nUseCtl=False\r\nHighlight=True\r\n"
    "TextRead=True\r\nUseVoice=True\r\nBackCol=65535\r\nForeCol=255\r\nUpdate=False\r\n"
    "Selection=False\r\nIdentify=False\r\nAdvanced=True\r\nDialogSmall=False\r\n"
    "ReadBrowse=True\r\nHyperText=Link here\r\nUseHotKey=True\r\nHotKeyCode=75\r\n"
    "Shadeover=False\r\nMaskOpacity=4\r\nMaskUnderlineThickness=6\r\nMaskColor=8421504\r\n"
    "TranslateTo=fr\r\nTranslateFrom=en\r\nWholePageMP3=True\r\nShowbar=True\r\n"
    "ToolbarX=1200\r\nToolbarY=300\r\n";
// The text reader's file. FName and FSize end up in the form's m_FontName and m_FontSize, and
// TRSingle=True selects "Single Word Display" in the reader list.
const std::string kReader =
    "[CustomTRSet]\r\nFName=Verdana\r\nFSize=14\r\nFBold=True\r\nFItalic=False\r\n"
    "FUnderline=True\r\nFStrikethru=False\r\nTRPTop=600\r\nTRPWidth=9000\r\nTRPHeight=2400\r\n"
    "TRPLeft=300\r\nTRTrans=True\r\nTRFloat=True\r\nTRSingle=True\r\n";

class DialogSettings : public ProgramTest {
protected:
    void SetUp() override {
        RegisterSettings();
        // Makes the waits in the program's code pass at once instead of in real time.
        PassTimeAtOnce();
        modMain::SetDataFolder(program);
        // File builds its paths on this folder, so it is set before the first Write.
        folder_ = program.state.modMain.gstrDataFolder;
        Write(u"settings.ini", kSettings);
        Write(u"TRSet.ini", kReader);
        // The toolbar reports a place other than the stored 1200,300, so a test can tell whether a
        // saved position came from the file or from the toolbar.
        Script(kToolbar, "GetX=1500\nGetY=450\n");
    }

    void Write(std::u16string_view name, const std::string& text) {
        ASSERT_EQ(win::files::WriteAll(File(name), text), ERROR_SUCCESS);
    }
    std::u16string File(std::u16string_view name) const {
        return folder_ + u"\\" + std::u16string(name);
    }
    // Splits each line at its first equals sign, so "HotKeyCode=75" gives "75" under "HotKeyCode".
    // The carriage return that getline leaves is cut off, section headers have no equals sign and
    // are skipped, a repeated key keeps its last value, and a missing file gives an empty map.
    std::map<std::string, std::string> Values(std::u16string_view name) const {
        std::map<std::string, std::string> values;
        std::istringstream lines(win::files::ReadAll(File(name)).value_or(""));
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (const auto equals = line.find('='); equals != std::string::npos)
                values[line.substr(0, equals)] = line.substr(equals + 1);
        }
        return values;
    }

    // The dialog as the load leaves it before the fill: the voices listed, the toolbar made.
    std::shared_ptr<frmMainAct> Dialog(std::vector<std::u16string> voices = {u"Anna", u"Brian",
                                                                             u"Clara"}) {
        auto form = DialogForm();
        for (const auto& voice : voices)
            form->cmbVoices->AddItem(voice);
        // The first voice is selected before the fill, so a test that expects another one shows
        // that the fill chose it.
        form->cmbVoices->ListIndex(0);
        program.state.frmMainAct.VLToolbar = app::CreateObject<IDispatch>(CLSID_clsToolbar);
        // Drops whatever was recorded while the toolbar was made; the list then begins with the
        // fill.
        std::filesystem::remove(DoublesFolder() / (std::string(kToolbar) + ".calls"));
        return form;
    }
    // The load's use of the dialog: fill, then OK.
    std::shared_ptr<frmMainAct> Start() {
        auto form = Dialog();
        // The default font goes in first, so that the values from TRSet.ini replace it and not the
        // other way round.
        form->SetDefaultTRFont();
        form->LoadSettings();
        form->LoadTRSettings();
        form->cmdOK_Click();
        return form;
    }

    std::u16string folder_;
};

TEST_F(DialogSettings, TheFillPutsEveryValueInItsControlAndSetsUpTheToolbar) {
    auto form = Dialog();
    form->LoadSettings();
    form->LoadTRSettings();
    const auto ticked = [](forms::CheckBox& box) { return box.Value(); };
    EXPECT_EQ(form->sldSpeed->Value(), 5) << "59 keeps its tens";
    // The stored values are mixed on purpose, so a box that was skipped or wired to the wrong key
    // is likely to show. Each failure prints the name of its box.
    const std::pair<forms::CheckBox*, int> boxes[] = {
        {&*form->chkAlwaysStart, 0}, {&*form->chkSpeech, 1},   {&*form->chkContRead, 1},
        {&*form->chkHighlight, 1},   {&*form->chkShowIcon, 1}, {&*form->chkTextRead, 1},
        {&*form->chkUpdateSite, 0},  {&*form->chkUse, 1},      {&*form->chkUseCtl, 0},
        {&*form->chkSelection, 0},   {&*form->chkIdentify, 0}, {&*form->chkReadBrowse, 1},
        {&*form->chkAdvanced, 1},    {&*form->chkSmaller, 0},  {&*form->chkMP3, 1},
        {&*form->chkHotkey, 1},
    };
    for (const auto& [box, value] : boxes)
        EXPECT_EQ(ticked(*box), value) << text::ToUtf8(box->Name());
    EXPECT_EQ(form->cpFore->Value(), 255);
    EXPECT_EQ(form->cpBack->Value(), 65535);
    EXPECT_EQ(form->chktrfont->BackColor(), 65535u);
    EXPECT_EQ(form->chktrfont->ForeColor(), 255u);
    EXPECT_EQ(form->txtHotKeyAssign(0).Text(), u"Ctl + K");
    EXPECT_EQ(form->txtHyper->Text(), u"Link here");
    EXPECT_FALSE(form->rdShadeover->Value());
    EXPECT_TRUE(form->rdMouseUnderline->Value()) << "no mask: the mouse underline";
    EXPECT_EQ(form->clrShadeover->Value(), 8421504);
    EXPECT_EQ(form->sdrOpacity->Value(), 4);
    EXPECT_EQ(form->sdrUnderline->Value(), 6);
    EXPECT_EQ(form->cmbVoices->Text(), u"Brian");
    // The key's code is stored apart from its text, "Ctl + K", and has no control of its own; it
    // goes to the shared state.
    EXPECT_EQ(program.state.modMain.gintHotKeyCode, 75);
    EXPECT_TRUE(program.state.frmMainAct.ToolbarShowing);
    // Links are not identified: their text box is off; speech is on: the selection box is on.
    EXPECT_FALSE(form->txtHyper->Enabled());
    EXPECT_TRUE(form->chkSelection->Enabled());
    EXPECT_TRUE(form->txtHotKeyAssign(0).Enabled());
    // The reader window's mode and font.
    EXPECT_EQ(form->cmbReaderWin->Text(), u"Single Word Display");
    EXPECT_TRUE(program.state.modMain.gblnTRSingle);
    EXPECT_EQ(form->m_FontName, u"Verdana");
    EXPECT_EQ(form->m_FontSize, 14);

    // The mask controls the fill changed preview themselves on the toolbar first.
    const std::vector<std::string> toolbar{
        "mskUnderlineStatusChange(False)",
        "mskOpacityChange(4)",
        "mskUnderlineThicknessChange(6)",
        "SetShowDict(False)",
        "SetShowTrans(False)",
        "SetPosition(1200,300)",
        "SetMaskProperties(4,8421504,6,False)",
        "SetShow(False)",
        "SetTooltipStrings(,,,,,,,)",
        "SetHover(True)",
        "HideBar()",
    };
    // The position sent is the stored 1200,300, not the 1500,450 that the toolbar reports.
    // SetMaskProperties repeats the opacity, colour, thickness and shade-over state in one call.
    EXPECT_EQ(Calls(kToolbar), toolbar);

    // Cancel's reload leaves the toolbar where it is.
    std::filesystem::remove(DoublesFolder() / (std::string(kToolbar) + ".calls"));
    form->cmdCancel_Click();
    // The mask controls already hold the stored values, so the reload changes none of them and no
    // preview is sent. What remains is the dictionary and translation calls, at indexes 3 and 4.
    EXPECT_EQ(Calls(kToolbar), (std::vector<std::string>{toolbar[3], toolbar[4]}));
    EXPECT_FALSE(form->Visible());

    // The pictures of the Speech tab after the fill, for a look.
    form->tbtab->SelectedItem(form->tbtab->Tabs(1));
    form->Show();
    const std::filesystem::path pictures = VLSPEAK4_REVIEW_DIR;
    std::filesystem::create_directories(pictures);  // this test may be the first to write here
    EXPECT_TRUE(forms::SaveAsPng(*form, pictures / "options-speech-filled.png"));
    form->Unload();
}

TEST_F(DialogSettings, TheStoredVoiceIsChosenWheneverTheListHoldsIt) {
    struct Case {
        std::vector<std::u16string> voices;
        std::string stored;
        std::u16string chosen;
    } const cases[] = {
        {{u"Anna"}, "Anna", u"Anna"},
        {{u"Anna"}, "Zoe", u"Anna"},
        {{u"Anna", u"Brian"}, "Brian", u"Brian"},
        {{u"Anna", u"Brian"}, "Zoe", u"Anna"},
        {{u"Anna", u"Brian", u"Clara"}, "Clara", u"Clara"},
        {{u"Anna", u"Brian", u"Clara"}, "Zoe", u"Anna"},
    };
    // Lists of one, two and three voices, each once with the stored voice as its last entry and
    // once without it. "Zoe" is in none of them, and the first voice is then shown.
    for (const Case& c : cases) {
        // The file holds the voice alone, so the fill also has to cope with every other key being
        // absent.
        Write(u"settings.ini", "[DefaultSettings]\r\nVoice=" + c.stored + "\r\n");
        auto form = Dialog(c.voices);
        form->LoadSettings();
        EXPECT_EQ(form->cmbVoices->Text(), c.chosen) << c.voices.size() << " " << c.stored;
        // A voice that is not installed stays stored.
        form->cmdOK_Click();
        // For "Zoe" the list shows Anna, yet the file must still say Zoe: saving what the list
        // shows would lose the user's choice.
        EXPECT_EQ(Values(u"settings.ini").at("Voice"), c.stored);
        form->Unload();
    }
}

TEST_F(DialogSettings, AFailingStepLeavesTheVoiceAlone) {
    // Without a toolbar every toolbar step fails; the voice the list had stays.
    Write(u"settings.ini", "[DefaultSettings]\r\nVoice=Zoe\r\n");
    auto form = Dialog();
    program.state.frmMainAct.VLToolbar.reset();
    // Row 2 rather than the row 0 that Dialog selects, so that falling back to the first voice
    // would be seen.
    form->cmbVoices->ListIndex(2);
    form->LoadSettings();
    EXPECT_EQ(form->cmbVoices->Text(), u"Clara");
    form->Unload();
}

TEST_F(DialogSettings, OKSavesBothFilesAsTheUserLeftTheControls) {
    auto form = Start();
    auto values = Values(u"settings.ini");
    // The same 32 keys that kSettings holds: OK neither loses one nor adds one.
    EXPECT_EQ(values.size(), 32u);
    // The load's OK keeps the stored values; the toolbar's place is where it is now.
    EXPECT_EQ(values.at("Speed"), "59");
    // The place comes from the toolbar's scripted GetX and GetY, in place of the stored 1200 and
    // 300.
    EXPECT_EQ(values.at("ToolbarX"), "1500");
    EXPECT_EQ(values.at("ToolbarY"), "450");
    EXPECT_EQ(values.at("Shadeover"), "False");
    EXPECT_EQ(values.at("WholePageMP3"), "True");
    EXPECT_EQ(values.at("TranslateTo"), "fr");
    auto reader = Values(u"TRSet.ini");
    // kReader has TRFloat=True, so OK has rewritten this key, while the width, font and mode below
    // come back as they were read.
    EXPECT_EQ(reader.at("TRFloat"), "False");
    EXPECT_EQ(reader.at("TRPWidth"), "9000");
    EXPECT_EQ(reader.at("FName"), "Verdana");
    EXPECT_EQ(reader.at("TRSingle"), "True");

    struct Case {
        const char* what;
        std::u16string link;
        std::string savedLink;
    } const links[] = {{"an empty link text", u"", "link"}, {"blanks", u"   ", ""}};
    // Just a text of length zero is replaced by "link"; three blanks are saved as an empty value.
    for (const Case& c : links) {
        form->txtHyper->Text(c.link);
        form->cmdOK_Click();
        EXPECT_EQ(Values(u"settings.ini").at("HyperText"), c.savedLink) << c.what;
    }

    // The user closed the toolbar last: Showbar keeps its value.
    program.state.frmMainAct.ToolbarShowing = false;
    program.state.frmMainAct.blnMinimizeClickedLast = true;
    form->cmdOK_Click();
    EXPECT_EQ(Values(u"settings.ini").at("Showbar"), "True");

    // A grey reader box counts as on for the setting, but the reader window needs a tick.
    form->chkTextRead->Value(forms::CheckBox::kGrayed);
    // A moved slider replaces the stored speed: 8 is saved as 80. Left alone at 5, it kept the
    // stored 59 in the first check.
    form->sldSpeed->Value(8);
    form->cmdOK_Click();
    values = Values(u"settings.ini");
    EXPECT_EQ(values.at("TextRead"), "True");
    EXPECT_EQ(values.at("Speed"), "80");
    EXPECT_FALSE(program.state.frmMainAct.TRW);
    form->Unload();
}

// The dialog is gone from OK's start, so the user may press Play at once: OK takes no message
// before its stop and its new text reader window, so neither cuts off what the user started.
TEST_F(DialogSettings, OKStopsAndRemakesTheReaderWindowBeforeItTakesAMessage) {
    auto form = Start();
    form->chkTextRead->Value(forms::CheckBox::kChecked);
    const auto stops = [&] {
        const auto& calls = program.recordedSteps.calls();
        return std::count(calls.begin(), calls.end(), u"frmMainAct.access_StopAll");
    };
    // Starting the dialog has already run OK once, so the stops made so far are counted before the
    // one under test.
    const auto stopsBefore = stops();
    // Stays empty if the closure does not run, which a plain 0 could not be told from.
    std::optional<std::ptrdiff_t> stopsThen;
    // A borrowed pointer, used for comparing identity and not for calls, so it takes no reference.
    IDispatch* readerThen = nullptr;
    // Posted before OK starts, so it runs the first time OK takes messages and records the state
    // at that moment. It refers to locals of this test, which the wait below expects to be still
    // in scope.
    win::PostClosure(win::CurrentThreadId(), [&] {
        stopsThen = stops();
        readerThen = program.state.frmMainAct.TRW.get();
    });
    form->cmdOK_Click();
    ASSERT_TRUE(stopsThen) << "OK takes messages";
    EXPECT_EQ(*stopsThen, stopsBefore + 1) << "the stop came first";
    EXPECT_NE(readerThen, nullptr);
    // The same window at that moment and after OK: it was not made a second time once messages had
    // been taken.
    EXPECT_EQ(readerThen, program.state.frmMainAct.TRW.get()) << "and the reader window to keep";
    form->Unload();
}

TEST_F(DialogSettings, AStartWithOneBadValueKeepsEveryOtherKey) {
    std::string bad = kSettings;
    // 17 is the length of "MaskColor=8421504". If the key were not in the text, replace would
    // throw and the test would stop here.
    bad.replace(bad.find("MaskColor=8421504"), 17, "MaskColor=grey");
    Write(u"settings.ini", bad);
    auto before = Values(u"settings.ini");
    // Fills the dialog from the damaged file and presses OK, which writes the file again.
    Start()->Unload();
    auto after = Values(u"settings.ini");
    // The damaged key is left out of the comparison, whatever is saved for it.
    before.erase("MaskColor");
    after.erase("MaskColor");
    before.erase("ToolbarX"), after.erase("ToolbarX");  // the toolbar's place now
    before.erase("ToolbarY"), after.erase("ToolbarY");
    // Compares the rest as a whole, so a lost, added or changed key fails. An error at one value
    // must not end the fill early and let OK save defaults over the later keys.
    EXPECT_EQ(after, before);
}

TEST_F(DialogSettings, CancelRestoresTheControlsButNotTheReaderFontAndMode) {
    auto form = Dialog();
    form->SetDefaultTRFont();
    form->LoadSettings();
    form->LoadTRSettings();
    // The file's exact text, so that any write by Cancel that altered it would show, not just a
    // changed value.
    const auto stored = win::files::ReadAll(File(u"settings.ini"));
    form->Show();
    // Moves each control away from its stored value, so that the checks after Cancel can tell a
    // refill from a control that was not touched.
    form->chkContRead->Value(0);
    form->cpFore->Value(0);
    form->txtHyper->Text(u"Other");
    form->sldSpeed->Value(9);
    form->sdrOpacity->Value(9);
    form->cmbVoices->ListIndex(0);
    form->cmbReaderWin->ListIndex(0);
    form->m_FontName = u"Arial";
    forms::drive::Press(*form->FindControl(u"cmdCancel"));
    EXPECT_FALSE(form->Visible()) << "Cancel hides the dialog";
    EXPECT_EQ(win::files::ReadAll(File(u"settings.ini")), stored);
    EXPECT_EQ(form->chkContRead->Value(), 1);
    EXPECT_EQ(form->cpFore->Value(), 255);
    EXPECT_EQ(form->txtHyper->Text(), u"Link here");
    EXPECT_EQ(form->sldSpeed->Value(), 5);
    EXPECT_EQ(form->sdrOpacity->Value(), 4);
    EXPECT_EQ(form->cmbVoices->Text(), u"Brian");
    // Cancel reads settings.ini again but not TRSet.ini, so the reader's mode and font keep what
    // the user chose last.
    EXPECT_EQ(form->cmbReaderWin->ListIndex(), 0);
    EXPECT_EQ(form->m_FontName, u"Arial");
    EXPECT_TRUE(program.state.frmMainAct.TRW) << "the reader box is ticked again";

    // Escape is Cancel too.
    form->Show();
    // Changed once more, since the first Cancel put the stored 1 back; without this the check
    // after Escape would prove nothing.
    form->chkContRead->Value(0);
    forms::drive::PressKey(forms::vbKeyEscape);
    EXPECT_FALSE(form->Visible());
    EXPECT_EQ(form->chkContRead->Value(), 1);
    EXPECT_EQ(win::files::ReadAll(File(u"settings.ini")), stored);
    form->Unload();
}

TEST_F(DialogSettings, ResetAsksThenFillsTheDefaultsWithoutSaving) {
    // Each value differs from the one in kSettings (speed 30 against 59, Clara against Brian), so
    // the checks can tell which file filled a control.
    Write(u"Default.ini",
          "[DefaultSettings]\r\nVoice=Clara\r\nSpeed=30\r\nContRead=False\r\nHyperText=Link\r\n"
          "UseHotKey=False\r\nAltKey=Ctl + L\r\nHotKeyCode=76\r\n");
    std::string defaultReader = kReader;
    // The counts are the lengths of the replaced texts: 7 for "Verdana" and 13 for
    // "TRSingle=True".
    defaultReader.replace(defaultReader.find("Verdana"), 7, "Arial");
    defaultReader.replace(defaultReader.find("TRSingle=True"), 13, "TRSingle=False");
    Write(u"DefaultTRSet.ini", defaultReader);
    // Made here so that its removal can be seen: it has to survive No and be gone after Yes.
    Write(u"ShowPopup.ini", "[Popups]\r\n");
    const auto stored = win::files::ReadAll(File(u"settings.ini"));
    auto form = Dialog();
    form->LoadSettings();
    form->LoadTRSettings();
    // The user presses the button on the Program tab, the one that shows it.
    form->tbtab->SelectedItem(form->tbtab->Tabs(4));
    form->Show();
    forms::Control& reset = *form->FindControl(u"cmdReset");

    // The answer is queued before the press, because the question is asked while the press is
    // being handled.
    desktop::model::QueueMessageBoxAnswer(desktop::kNo);
    forms::drive::Press(reset);
    EXPECT_EQ(form->sldSpeed->Value(), 5);
    EXPECT_TRUE(win::files::Exists(File(u"ShowPopup.ini")));
    // After No the dialog stays on the tab where the button is; after Yes it goes to the first
    // tab.
    EXPECT_EQ(form->tbtab->SelectedItem().Index(), 4);

    desktop::model::QueueMessageBoxAnswer(desktop::kYes);
    forms::drive::Press(reset);
    EXPECT_EQ(form->sldSpeed->Value(), 3);
    EXPECT_EQ(form->chkContRead->Value(), 0);
    EXPECT_EQ(form->txtHyper->Text(), u"Link");
    // The hot key is switched off by the defaults, yet its text and code are filled all the same,
    // as the next two checks show.
    EXPECT_EQ(form->chkHotkey->Value(), 0);
    EXPECT_EQ(form->txtHotKeyAssign(0).Text(), u"Ctl + L");
    EXPECT_EQ(program.state.modMain.gintHotKeyCode, 76) << "the code that goes with the text";
    EXPECT_EQ(form->cmbVoices->Text(), u"Clara");
    EXPECT_EQ(form->cmbReaderWin->ListIndex(), 0);
    EXPECT_EQ(form->m_FontName, u"Arial");
    EXPECT_EQ(form->tbtab->SelectedItem().Index(), 1);
    EXPECT_FALSE(win::files::Exists(File(u"ShowPopup.ini")));
    EXPECT_FALSE(program.state.frmMainAct.blnMakingMP3);
    EXPECT_EQ(win::files::ReadAll(File(u"settings.ini")), stored) << "saved only by OK";
    form->Unload();
}

TEST_F(DialogSettings, AnotherProcessHearsTheThirteenValues) {
    vl::testing::ProgramProcess probe(COMMS_PROBE_PROGRAM, {});
    // The other process must be listening before OK sends anything, or it could miss the first
    // values.
    ASSERT_TRUE(probe.WaitForLine("Listening to the settings bus"));
    auto form = Dialog();
    form->LoadSettings();
    form->LoadTRSettings();
    // Both are False in kSettings; ticked here, they are broadcast as 1.
    form->chkSelection->Value(1);
    form->chkIdentify->Value(1);
    // Lines heard during the fill are dropped, so that they cannot satisfy the checks on OK.
    probe.ClearLines();
    form->cmdOK_Click();
    // The speed is sent as the slider's 5 times ten, 50, although the file keeps 59.
    const std::vector<std::string> expected{
        "BG Color: 65535",
        "Enable colouring: 1",
        "Enabled continuous reading: 1",
        "Enable custom pointers: 1",
        "FG Color: 255",
        "Enabled identify hyperlinks: 1",
        "Pronunciations have changed",
        "Speech Enabled: 1",
        "Speed: 50",
        "Enable the text reader: 1",
        "Text Reader mode =  Word",
        "Voice: Brian",
        "Enabled watch for selections: 1",
    };
    // The layer's clock skips the bus's waits between the values, so the probe, polling in real
    // time, may see them in another order: each is heard.
    for (const std::string& line : expected)
        EXPECT_TRUE(probe.WaitForLine(line)) << line;
    // Other processes are told that speech is enabled, while this program's own flag is off after
    // the same OK.
    EXPECT_FALSE(program.state.modMain.gblnSpeechEnabled) << "speak-selections is on";

    // The ticker entry; a second OK keeps the new controller for the reading code.
    const auto first = program.state.frmMainAct.mobjController2;
    // Row 0 is the ticker mode; the fill had chosen the single word mode, so the second OK has a
    // different mode to send.
    form->cmbReaderWin->ListIndex(0);
    probe.ClearLines();
    form->cmdOK_Click();
    EXPECT_TRUE(probe.WaitForLine("Text Reader mode =  Ticker"));
    EXPECT_NE(program.state.frmMainAct.mobjController2.get(), first.get());
    form->Unload();
}

}  // namespace
}  // namespace vl::app::testing
