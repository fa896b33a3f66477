// The main form as the options dialog: its designed controls and timers, the stand-in dialog
// procedures, and settings that go through a start unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "app/mainform/frmMainAct.h"
#include "app/options/frmProns.h"
#include "app/shell/modMain.h"
#include "app/shell/tests/program_fixture.h"
#include "platform/base/text.h"
#include "platform/com/bstr.h"
#include "platform/forms/control_kind.h"
#include "platform/win/clock.h"
#include "platform/win/files.h"
#include "platform/win/machine.h"
#include "platform/win/window_walk.h"

namespace vl::app::testing {
namespace {

// The control's designed text: a text box's Text, else its Caption ("" for kinds without one).
std::u16string DesignedText(forms::Control& control) {
    // Only text boxes are asked for Text, and only frames, check boxes and buttons for Caption. A
    // timer, slider or combo box falls through to the last return and gives "", which is the text
    // the table below lists for those kinds.
    if (control.kind() == forms::ControlKind::TextBox) return control.Get(u"Text").ToString();
    if (control.kind() == forms::ControlKind::Frame ||
        control.kind() == forms::ControlKind::CheckBox ||
        control.kind() == forms::ControlKind::CommandButton)
        return control.Get(u"Caption").ToString();
    return u"";
}

// Gives the path for a picture in the output folder named by the build. create_directories accepts
// a folder that is already there and throws when it cannot make one, so a bad folder fails the
// test before any drawing.
std::filesystem::path MainFormPicture(const char* name) {
    const std::filesystem::path folder = VLSPEAK4_REVIEW_DIR;
    std::filesystem::create_directories(folder);
    return folder / name;
}

using MainFormDesign = ProgramTest;

// Reads the loaded form back control by control and compares it with a table, so renaming,
// retyping or recaptioning a listed control fails here. Controls that are not in the table are
// ignored.
TEST_F(MainFormDesign, EveryControlTheProgramReadsIsThereWithItsKindIndexAndText) {
    using K = forms::ControlKind;
    // An index of -1 marks a control that stands alone; 0 or more is its place in a control array.
    struct Expected {
        std::u16string_view name;
        int index;
        K kind;
        std::u16string_view text;
    };
    // Captions are compared exactly, with the & of the access key and the trailing space in
    // "Version ". Only txtHotKeyAssign and imgBack are looked up as array elements, both at index
    // 0.
    const Expected expected[] = {
        {u"chkSpeech", -1, K::CheckBox, u"&Enable Vocaline Speech"},
        {u"chkSelection", -1, K::CheckBox, u"S&peak text selections"},
        {u"chkReadBrowse", -1, K::CheckBox, u"Speak &Vocaline options and menus"},
        {u"chkContRead", -1, K::CheckBox, u"&Automatically read next sentence"},
        {u"chkIdentify", -1, K::CheckBox, u"&I want links to be identified"},
        {u"txtHyper", -1, K::TextBox, u"Hyperlink"},
        {u"chkUse", -1, K::CheckBox, u"I wa&nt to allow websites to choose custom voices"},
        {u"chkMP3", -1, K::CheckBox, u"&Mp3 Whole Web Page if no selection"},
        {u"chkUseCtl", -1, K::CheckBox, u"I want the &CTRL key to stop and start speech"},
        {u"chkHotkey", -1, K::CheckBox,
         u"I &want an alternative keypress to stop and start speech"},
        {u"txtHotKeyAssign", 0, K::TextBox, u"None"},
        {u"chkHighlight", -1, K::CheckBox, u"I &want text to be coloured as it is spoken"},
        {u"cpFore", -1, K::HostedControl, u""},
        {u"cpBack", -1, K::HostedControl, u""},
        {u"chkShowIcon", -1, K::CheckBox, u"Sh&ow coloured mouse pointers on enabled web pages"},
        {u"chkTextRead", -1, K::CheckBox, u"Use the &Text Reader Window"},
        {u"cmbVoices", -1, K::ComboBox, u""},
        {u"sldSpeed", -1, K::Slider, u""},
        {u"cmdTestSpeech", -1, K::CommandButton, u"&Test Voice"},
        {u"chkUpdateSite", -1, K::CheckBox, u"&Check for updates every day"},
        {u"cmdUpdate", -1, K::CommandButton, u"Update &now"},
        {u"txtLastUpdate", -1, K::TextBox, u""},
        {u"tbtab", -1, K::TabStrip, u""},
        {u"tbTabSpeech", -1, K::TabStrip, u""},
        {u"txtSpeech", -1, K::TextBox, u"Speech"},
        {u"txtCustom", -1, K::TextBox, u"Customise Speech"},
        {u"txtAppearance", -1, K::TextBox, u"Appearance"},
        {u"txtProg", -1, K::TextBox, u"Program"},
        {u"txtMask", -1, K::TextBox, u"Mask"},
        {u"txtAbout", -1, K::TextBox, u"About"},
        {u"txtTitle", -1, K::TextBox, u"Vocaline"},
        {u"txtVersion", -1, K::TextBox, u"Version "},
        {u"txtOnlineHelp", -1, K::TextBox, u"Vocaline Online Help"},
        {u"txtVisitVL", -1, K::TextBox, u"Open the Vocaline website"},
        {u"imgBack", 0, K::Image, u""},
        {u"ImageList1", -1, K::ImageList, u""},
        {u"tmrMouse", -1, K::Timer, u""},
        {u"timerCtrlKey", -1, K::Timer, u""},
        {u"tmrWorking", -1, K::Timer, u""},
        {u"tmrFocus", -1, K::Timer, u""},
        {u"tmrTestSpeech", -1, K::Timer, u""},
        {u"HtmlctrlIE", -1, K::HostedControl, u""},
        {u"Vl4tray", -1, K::HostedControl, u""},
        {u"Linkscout", -1, K::HostedControl, u""},
    };
    auto form = DialogForm();
    // Elements of a control array share one name, so the key is the name and the index together.
    // The value is a bare pointer into the form, valid only while the form lives.
    std::map<std::pair<std::u16string, int>, forms::Control*> byName;
    for (forms::Control* control : form->Controls())
        byName[{control->Name(), control->InArray() ? control->Index() : -1}] = control;
    // The trace names the row, so a failure inside the loop says which control it was about.
    for (const Expected& e : expected) {
        SCOPED_TRACE(text::ToUtf8(e.name));
        const auto found = byName.find({std::u16string(e.name), e.index});
        // This has to be an ASSERT: the next lines follow found->second, which must not be touched
        // at end().
        ASSERT_NE(found, byName.end());
        EXPECT_EQ(found->second->kind(), e.kind);
        EXPECT_EQ(DesignedText(*found->second), e.text);
    }
    EXPECT_FALSE(form->chkSpeech->Visible()) << "speech enabled is a hidden box";
    EXPECT_EQ(form->txtHyper->MaxLength(), 30);
    EXPECT_EQ(form->cmbVoices->Style(), forms::ComboBox::kDropdownList);

    const char16_t* keys[] = {u"Speech", u"Customise Speech", u"Appearance", u"Program", u"Mask",
                              u"About"};
    // Stops here on a wrong count, because the loop below asks for tabs 1 to 6 by number.
    ASSERT_EQ(form->tbtab->Count(), 6);
    // Tabs count from 1 and the array from 0, so Tabs(1) is compared with keys[0], "Speech", and
    // Tabs(6) with keys[5], "About".
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(form->tbtab->Tabs(i).Key(), keys[i - 1]);
    EXPECT_EQ(form->tbTabSpeech->Count(), 1);

    // Holds references to the form's own timers, so the table may be read only before the form is
    // unloaded. The 0 interval of tmrFocus goes with a timer that starts disabled.
    struct TimerCase {
        forms::TimerControl& timer;
        int interval;
        bool enabled;
    } timers[] = {{*form->tmrMouse, 200, true},
                  {*form->timerCtrlKey, 1, true},
                  {*form->tmrWorking, 100, true},
                  {*form->tmrFocus, 0, false},
                  {*form->tmrTestSpeech, 5000, false}};
    for (const TimerCase& t : timers) {
        SCOPED_TRACE(text::ToUtf8(t.timer.Name()));
        EXPECT_EQ(t.timer.Interval(), t.interval);
        EXPECT_EQ(t.timer.Enabled(), t.enabled);
    }
    EXPECT_FALSE(form->Visible()) << "the main form loads hidden";
    form->Unload();
}

TEST_F(MainFormDesign, TheTabStripShowsTheFramesOfItsTabAndTheCaptionBoxesSitOnTheTabs) {
    auto form = DialogForm();
    // Must come before PlaceTabCaptions, which moves the caption boxes. Recorded the other way
    // round, the positions would hold the places on the tabs and the check for 240 at the end
    // would fail.
    form->SaveControlPositions();
    form->PlaceTabCaptions();
    // The first caption box sits 90 to the right of its tab's left edge and the others 80. For i =
    // 2 the third box is compared with Tabs(3).Left() + 80.
    for (int i = 0; i < 6; ++i) {
        const int offset = i == 0 ? 90 : 80;
        EXPECT_EQ(form->FindControl(frmMainAct::kTabCaptionBoxes[i])->Left(),
                  form->tbtab->Tabs(i + 1).Left() + offset);
    }
    // Calls the handler directly, before the test has selected a tab, and expects the frames of
    // the first tab: the voices shown, the colours hidden.
    form->tbtab_Click();
    EXPECT_TRUE(form->FindControl(u"fraVoices")->Visible());
    EXPECT_FALSE(form->FindControl(u"fraColours")->Visible());

    // A click on the third tab raises the switch through the strip.
    form->tbtab->SelectedItem(form->tbtab->Tabs(3));
    // TabFrames counts from 0, so tab 2 here is the strip's Tabs(3). Each listed frame is checked
    // both ways: those of the third tab must be visible and enabled, the rest neither, so a hidden
    // frame cannot keep taking input.
    for (std::size_t tab = 0; tab < frmMainAct::TabFrames().size(); ++tab)
        for (const auto name : frmMainAct::TabFrames()[tab]) {
            SCOPED_TRACE(text::ToUtf8(name));
            EXPECT_EQ(form->FindControl(name)->Visible(), tab == 2);
            EXPECT_EQ(form->FindControl(name)->Enabled(), tab == 2);
        }

    // The recorded places are the designed ones, whatever moved after.
    const auto controls = form->Controls();
    // The recorded positions carry no name here and are matched to Controls() by order alone.
    // Equal sizes are what makes the index computed below valid in both lists.
    ASSERT_EQ(form->m_ControlPositions.size(), controls.size());
    const auto caption =
        std::find(controls.begin(), controls.end(), form->FindControl(u"txtSpeech"));
    ASSERT_NE(caption, controls.end());
    // The distance from begin() is the control's index, used to pick the entry recorded for
    // txtSpeech.
    EXPECT_EQ(form->m_ControlPositions[caption - controls.begin()].Left, 240)
        << "the designed place, not the one on the tab";

    // The options dialog as a person sees it, for a look.
    form->tbtab->SelectedItem(form->tbtab->Tabs(1));
    // The form loads hidden, so it is shown before it is drawn. The test checks only that the
    // picture was saved and compares no pixels with an earlier one.
    form->Show();
    EXPECT_TRUE(forms::SaveAsPng(*form, MainFormPicture("options-dialog.png")));
    form->Unload();
}

// settings.ini and TRSet.ini with values that a control cannot hold as they are.
class SettingsRoundTrip : public ProgramTest {
protected:
    // Prepares the settings for each test but writes neither settings.ini nor TRSet.ini; a test
    // that needs stored values writes them itself before it loads the dialog.
    void SetUp() override {
        RegisterSettings();
        // Each broadcast waits on the bus after every value: virtual time passes at once.
        PassTimeAtOnce();
        // Has to run before the copy on the next line: folder_ takes whatever path is in the state
        // then, and each File() path is built from it.
        modMain::SetDataFolder(program);
        folder_ = program.state.modMain.gstrDataFolder;
    }

    std::u16string File(std::u16string_view name) const {
        return folder_ + u"\\" + std::u16string(name);
    }

    // One start's use of the dialog: the load sequence's calls, in its order.
    void Start() {
        auto form = DialogForm();
        // Three known voices are listed and the first is chosen, so a stored name such as "Someone
        // Unlisted" matches no entry. A save that simply took the box's selection would replace it
        // with "Anna".
        form->cmbVoices->AddItem(u"Anna");
        form->cmbVoices->AddItem(u"Brian");
        form->cmbVoices->AddItem(u"Clara");
        form->cmbVoices->ListIndex(0);
        form->SaveControlPositions();
        form->PlaceTabCaptions();
        form->SetDefaultTRFont();
        // Loads after the default reader font is set and before the handlers below are called, so
        // those handlers run with the stored values already in the controls.
        form->LoadSettings();
        form->tbtab_Click();
        form->LoadTRSettings();
        // The two colour handlers and the slider handler run although nobody touched the controls.
        // The stored colours, and a speed the slider cannot show, must survive them.
        form->cpFore_ColourEvent6();
        form->cpBack_ColourEvent6();
        form->sldSpeed_Click();
        // OK is the step that writes the files, so what a test reads after Start() is this save's
        // output.
        form->cmdOK_Click();
        form->Unload();
    }

    // The key=value lines of a settings file.
    std::map<std::string, std::string> Values(std::u16string_view name) const {
        // Reads a file into a map, so comparisons ignore the order of the lines. Section names are
        // dropped, and a key that occurs twice keeps its last value.
        std::map<std::string, std::string> values;
        // A file that cannot be read counts as empty. The map then has no entries, and a test that
        // asks for a key with at() fails with an exception.
        std::istringstream lines(win::files::ReadAll(File(name)).value_or(""));
        for (std::string line; std::getline(lines, line);) {
            // getline cuts at the line feed only. Without this the carriage return would stay on
            // the value, and "70\r" would not equal "70".
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // Splits at the first equals sign, so a later one stays in the value. A header such as
            // [DefaultSettings] has none and is skipped.
            if (const auto equals = line.find('='); equals != std::string::npos)
                values[line.substr(0, equals)] = line.substr(equals + 1);
        }
        return values;
    }

    // The data folder as the program stores it, filled in SetUp; File() adds the backslash and the
    // name.
    std::u16string folder_;
};

// The first start is compared by key and value, so it may lay the file out afresh. The second is
// compared byte for byte with what the first wrote.
TEST_F(SettingsRoundTrip, AStartWritesBackEveryStoredValueAndASecondChangesNoByte) {
    // 45 characters, while txtHyper takes at most 30. If OK saved the text as the box can hold it,
    // the end of the sentence would be lost.
    const std::string hyper = "Here comes a link, listen carefully to it now";
    // Several values have no exact place in a control. Speed=59 falls between slider steps 5 and
    // 6, as one step is worth 10 in the file, and the voice is not in the list.
    const std::string settings =
        "[DefaultSettings]\r\nVoice=Someone Unlisted\r\nSpeed=59\r\nAutoRead=True\r\n"
        "AltKey=Ctl + Shft + K\r\nContRead=True\r\nAlwaysStart=False\r\nShowIcon=True\r\n"
        "UseCtl=False\r\nHighlight=True\r\nTextRead=True\r\nUseVoice=False\r\nBackCol=65535\r\n"
        "ForeCol=255\r\nUpdate=True\r\nSelection=False\r\nIdentify=True\r\nAdvanced=True\r\n"
        "DialogSmall=True\r\nReadBrowse=True\r\nHyperText=" +
        hyper +
        "\r\nUseHotKey=True\r\nHotKeyCode=75\r\nShadeover=True\r\nMaskOpacity=40\r\n"
        "MaskUnderlineThickness=6\r\nMaskColor=8421504\r\nTranslateTo=fr\r\nTranslateFrom=en\r\n"
        "WholePageMP3=True\r\nShowbar=True\r\nToolbarX=1200\r\nToolbarY=-300\r\n";
    const std::string reader =
        "[CustomTRSet]\r\nFName=Verdana\r\nFSize=14\r\nFBold=True\r\nFItalic=False\r\n"
        "FUnderline=True\r\nFStrikethru=False\r\nTRPTop=600\r\nTRPWidth=9000\r\n"
        "TRPHeight=2400\r\nTRPLeft=300\r\nTRTrans=True\r\nTRFloat=False\r\nTRSingle=True\r\n";
    ASSERT_EQ(win::files::WriteAll(File(u"settings.ini"), settings), ERROR_SUCCESS);
    ASSERT_EQ(win::files::WriteAll(File(u"TRSet.ini"), reader), ERROR_SUCCESS);
    // Taken before the first start, since its OK overwrites both files.
    const auto storedSettings = Values(u"settings.ini");
    const auto storedReader = Values(u"TRSet.ini");

    Start();
    EXPECT_EQ(Values(u"settings.ini"), storedSettings);
    EXPECT_EQ(Values(u"TRSet.ini"), storedReader);
    // The output of the first start is the baseline for the second, not the text written above,
    // whose layout need not match what the program writes.
    const auto firstSettings = win::files::ReadAll(File(u"settings.ini"));
    const auto firstReader = win::files::ReadAll(File(u"TRSet.ini"));

    Start();
    EXPECT_EQ(win::files::ReadAll(File(u"settings.ini")), firstSettings);
    EXPECT_EQ(win::files::ReadAll(File(u"TRSet.ini")), firstReader);
    // Shows that the stored values also reached the program's state. Unchanged files alone would
    // not prove that they had been loaded.
    EXPECT_EQ(program.state.modMain.gintHotKeyCode, 75);
    EXPECT_TRUE(program.state.modMain.gblnTRSingle);
}

// Changes controls as a user would, presses OK once and follows the result through the files, the
// program state, the HTML control and the reader window. A second OK then checks the way back.
TEST_F(SettingsRoundTrip, OKWritesWhatTheUserChangedAndAppliesTheBoxes) {
    auto form = DialogForm();
    form->SetDefaultTRFont();
    form->LoadSettings();
    form->LoadTRSettings();
    // Step 7 must be written as 70.
    form->sldSpeed->Value(7);
    form->txtHyper->Text(u"Link");
    form->chkHighlight->Value(1);
    form->chkContRead->Value(0);
    form->chkMP3->Value(1);
    // The second entry of this list is the one that has to be saved as TRSingle=True.
    form->cmbReaderWin->ListIndex(1);
    form->chkTextRead->Value(1);
    form->chkIdentify->Value(1);
    // These numbers keep red in the lowest byte, so 0x0000FF is red and 0x00FFFF yellow. The HTML
    // control is later expected to receive them as the texts FF0000 and FFFF00.
    form->cpFore->Value(0x0000FF);
    form->cpBack->Value(0x00FFFF);
    form->cmdProns_Click();
    // The checks after OK are about closing the editor and mean nothing unless it was really open,
    // so the test stops here if it is not.
    ASSERT_TRUE(program.state.modMain.gblnPronsOpen);
    ASSERT_TRUE(form->PronunciationEditor().Visible());
    EXPECT_TRUE(form->PronunciationEditor().Topmost());

    form->cmdOK_Click();
    const auto values = Values(u"settings.ini");
    EXPECT_EQ(values.at("Speed"), "70");
    EXPECT_EQ(values.at("HyperText"), "Link");
    EXPECT_EQ(values.at("Highlight"), "True");
    EXPECT_EQ(Values(u"TRSet.ini").at("TRSingle"), "True");
    // The test picks no font and writes no TRSet.ini, so the name must come from the defaults set
    // before loading.
    EXPECT_EQ(Values(u"TRSet.ini").at("FName"), "MS Sans Serif");
    const auto& m = program.state.modMain;
    EXPECT_TRUE(m.gblnHighlight);
    EXPECT_FALSE(m.gblnContRead);
    // This setting reads back as "1", the value of a ticked box, and not as "True" like the flags
    // in the file.
    EXPECT_EQ(program.state.frmMainAct.gblnWholePageMP3.ToString(), u"1");
    // OK closes the pronunciation editor, whose unload clears its flag.
    EXPECT_FALSE(form->PronunciationEditor().IsLoaded());
    EXPECT_FALSE(m.gblnPronsOpen);

    // The HTML control gets the colours, red first, and the link option; the reader window is
    // made again; the broadcast's controller stays for the reading code's next command.
    const auto html = Calls("VL4WebReader.VLctrl.1");
    // Looks for each call anywhere in the record, so neither their order nor extra calls matter.
    // The hover colour follows the background colour, hence FFFF00 twice.
    for (const char* call :
         {"bgColor(FFFF00)", "fgColor(FF0000)", "hoverColor(FFFF00)", "hyperlinks(1)"})
        EXPECT_NE(std::find(html.begin(), html.end(), call), html.end()) << call;
    EXPECT_TRUE(win::FindWindow({}, u"Vocaline Text Reader"));
    EXPECT_TRUE(program.state.frmMainAct.mobjController2);
    EXPECT_FALSE(program.state.frmMainAct.mobjController);

    // The form is still loaded after the first OK, so the same dialog can be changed and confirmed
    // again.
    form->chkTextRead->Value(0);
    form->cmdOK_Click();
    EXPECT_FALSE(win::FindWindow({}, u"Vocaline Text Reader")) << "unticked: the window closes";
    form->Unload();
}

// The steps share one form and one program state and run in sequence, so a later step sees what
// the earlier ones left behind.
TEST_F(SettingsRoundTrip, TheHandlersOtherPartsCallDoWhatTheyRelyOn) {
    // The stored speed, 40, differs from the 80 in Default.ini, so the reset further down cannot
    // pass by accident.
    ASSERT_EQ(win::files::WriteAll(File(u"settings.ini"),
                                   "[DefaultSettings]\r\nVoice=Anna\r\n"
                                   "Speed=40\r\n"),
              ERROR_SUCCESS);
    ASSERT_EQ(win::files::WriteAll(File(u"Default.ini"), "[DefaultSettings]\r\nSpeed=80\r\n"),
              ERROR_SUCCESS);
    // The file is created only so that its removal by the reset can be seen.
    ASSERT_EQ(win::files::WriteAll(File(u"ShowPopup.ini"), "[Popups]\r\n"), ERROR_SUCCESS);
    auto form = DialogForm();
    // No voice is added to the list in this test, so the name expected below can come only from
    // the settings file.
    form->LoadSettings();
    auto& state = program.state;

    // The PDF broadcast falls back to the stored voice.
    form->SendSettingsToPDF();
    EXPECT_EQ(state.frmMainAct.MP3Voice, u"Anna");
    EXPECT_TRUE(state.frmMainAct.mobjController2);

    // A reset shows the defaults and lets the secure-page notice show again.
    form->LoadDefaultSettings();
    // 80 in Default.ini is step 8 on the slider; the stored 40 would have given 4.
    EXPECT_EQ(form->sldSpeed->Value(), 8);
    EXPECT_FALSE(win::files::Exists(File(u"ShowPopup.ini")));

    // The menu dictionary's window: kept while shown, forgotten with the object when closed.
    state.frmMainAct.TRW = state.frmMainAct.clsConfig;
    // 77 is just a number that is easy to recognise. The handler must store it as given, and
    // OKClicked must set it back to 0 and let go of TRW.
    form->clDict_FormShown(77);
    EXPECT_EQ(state.modMain.glngDictHwnd, 77u);
    form->clDict_OKClicked();
    EXPECT_EQ(state.modMain.glngDictHwnd, 0u);
    EXPECT_FALSE(state.frmMainAct.TRW);

    // The translator's event looks the word up (the settings file's languages, reloaded first).
    form->Trans_Translate(u"de", u"it", u"Wort");
    const auto translator = Calls("Translator.TranslatorClass");
    // Guards back(), which must not be called on an empty record.
    ASSERT_FALSE(translator.empty());
    // rfind with position 0 tests whether the text starts with the prefix. Only the word is
    // checked, not the languages that follow it.
    EXPECT_EQ(translator.back().rfind("doLookup(Wort,", 0), 0u) << translator.back();

    // Choosing a voice while the load runs changes nothing.
    state.frmMainAct.mblnInFormLoad = true;
    // A marker value: if the click handler ignored the loading flag and stored the chosen voice, 5
    // would be overwritten.
    state.modMain.glngVoiceID = 5;
    form->cmbVoices_Click();
    EXPECT_EQ(state.modMain.glngVoiceID, 5);
    form->Unload();
}

}  // namespace
}  // namespace vl::app::testing
