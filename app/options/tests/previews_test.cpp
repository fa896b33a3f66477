// The options dialog's choices that act before OK: the mask controls preview on the toolbar, the
// text colour pickers colour the sample and warn of equal colours, the speed slider and the voice
// list reach the speech manager, and the font button chooses the reader font.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/options/colorpicker/ColorPicker.h"
#include "app/options/frmProns.h"
#include "app/options/tests/options_fixture.h"
#include "app/shell/ComCalls.h"
#include "app/shell/modMain.h"
#include "app/shell/modMain_browser.h"
#include "app/shell/tests/speech_fixture.h"
#include "interfaces/prjToolbar.h"
#include "platform/desktop/common_dialogs.h"
#include "platform/desktop/mouse.h"
#include "platform/forms/common_controls.h"
#include "platform/forms/driving.h"
#include "platform/forms/keys.h"
#include "platform/forms/twips.h"
#include "platform/win/machine.h"
#include "platform/win/window.h"
#include "platform/win/window_walk.h"

namespace vl::app::testing {
namespace {

// Drives the options dialog's controls and checks what each does before OK is pressed. Previews
// loads the form, then gives the program a recording toolbar, and the tests read that toolbar's
// calls back in order. LiveSpeech uses the speech fixture's form and a recording engine, and
// counts the reader's stops in the program's recorded steps. Controls are set from code, or by
// simulated pointer and keys where the difference matters. Recorded calls are cleared after the
// starting values are set, so that a check sees the tested step alone.
constexpr char kMaskToolbar[] = "Toolbar.clsToolbar";

// Removing a file that does not exist is no error for std::filesystem::remove, so this may run
// before the double has recorded anything.
void ClearCalls(const std::string& progId) {
    std::filesystem::remove(win::Machine::Root() / "doubles" / (progId + ".calls"));
}

// The user opens the picker's palette and clicks the cell of that colour.
void PickColour(ColourPicker& picker, LONG colour) {
    forms::drive::Press(picker);
    const win::HWND palette = win::FindWindow(colorpicker::kPaletteClass, std::nullopt);
    // A failed ASSERT leaves just this helper; the calling test goes on without the pick.
    ASSERT_NE(palette, 0u);
    // The colour has to be in the palette: for one that is not, find gives the end, and the index
    // is one past the last cell.
    const auto at =
        std::find(MBColorPicker::kPalette.begin(), MBColorPicker::kPalette.end(), colour) -
        MBColorPicker::kPalette.begin();
    const win::RECT r = win::GetWindowRect(palette);
    const int half = colorpicker::kCellPixels / 2;
    // The palette has four cells to a row, inside a 2-pixel edge. Index 6 is column 2 (6 % 4) of
    // row 1 (6 / 4), and the added half cell puts the pointer in the middle of it.
    desktop::model::MovePointer({r.left + 2 + int(at % 4) * colorpicker::kCellPixels + half,
                                 r.top + 2 + int(at / 4) * colorpicker::kCellPixels + half});
    desktop::model::Click();
    // Lets waiting messages run, so that the pick has taken effect before the caller checks it.
    forms::DoEvents();
}

class Previews : public OptionsDialogTest {
protected:
    void SetUp() override {
        // The settings and the data folder are in place before the base class loads the form. The
        // toolbar comes after the load, so nothing the load does can reach it.
        RegisterSettings();
        modMain::SetDataFolder(program);
        OptionsDialogTest::SetUp();
        program.state.frmMainAct.VLToolbar = app::CreateObject<IDispatch>(CLSID_clsToolbar);
        // The colour pickers open no palette while this box is clear, so PickColour would find no
        // window to click.
        form->chkHighlight->Value(forms::CheckBox::kChecked);
        form->chkAdvanced->Value(forms::CheckBox::kChecked);
    }
    void TearDown() override {
        // The toolbar is let go first, so the form unloads with none to call.
        program.state.frmMainAct.VLToolbar.reset();
        OptionsDialogTest::TearDown();
    }
    bool MessageShown() { return modMain::CountLoadedForms(u"frmVLMessage") != 0; }
};

TEST_F(Previews, EachMaskControlPreviewsOnTheToolbarAtOnce) {
    SelectTab(5);
    // Each control starts away from the value it gets below (opacity 5 then 10, thickness 5 then
    // 1), so every later step is a real change. The calls made here are dropped by ClearCalls.
    form->rdShadeover->Value(true);
    form->sdrOpacity->Value(5);
    form->sdrUnderline->Value(5);
    ClearCalls(kMaskToolbar);
    // The value sent follows the shade-over button, not the underline one: choosing the mouse
    // underline sends False, and going back to shade-over sends True.
    form->rdMouseUnderline->Value(true);
    form->rdShadeover->Value(true);
    form->sdrOpacity->Value(10);
    form->sdrUnderline->Value(1);
    PickColour(*form->clrShadeover, 16711680);
    form->clrShadeover->Value(65280);  // a colour from code is no pick: the toolbar hears nothing
    // The mask's calls only: the CTRL-key timer also tells the toolbar about its hover button.
    std::vector<std::string> maskCalls;
    for (const auto& call : Calls(kMaskToolbar))
        if (call.starts_with("msk")) maskCalls.push_back(call);
    // Comparing the whole list checks the order and the count too: a control that previewed twice
    // would fail here.
    EXPECT_EQ(maskCalls, (std::vector<std::string>{
                             "mskUnderlineStatusChange(False)", "mskUnderlineStatusChange(True)",
                             "mskOpacityChange(10)", "mskUnderlineThicknessChange(1)",
                             "mskColourChange(16711680)"}));
}

TEST_F(Previews, TheSampleTakesEachPickAndEqualColoursWarnOncePerPick) {
    SelectTab(3);
    // Both colours are set from code and differ, and the first pick, 255, still differs from the
    // background's 65535, so no warning is due yet.
    form->cpFore->Value(0);
    form->cpBack->Value(65535);
    PickColour(*form->cpFore, 255);
    EXPECT_EQ(form->chktrfont->ForeColor(), 255u);
    EXPECT_FALSE(MessageShown());

    PickColour(*form->cpBack, 255);
    EXPECT_EQ(form->chktrfont->BackColor(), 255u) << "the warning refuses nothing";
    EXPECT_EQ(form->cpBack->Value(), 255);
    EXPECT_EQ(program.state.modMain.gstrMessage, u"Background and Foreground Colours are the same");
    EXPECT_EQ(modMain::CountLoadedForms(u"frmVLMessage"), 1);

    // A different colour again: no message, and the open one stays.
    program.state.modMain.gstrMessage.clear();
    PickColour(*form->cpBack, 65535);
    EXPECT_TRUE(program.state.modMain.gstrMessage.empty());
    EXPECT_TRUE(MessageShown());
    // Closes the first warning's window so that the next case starts without one.
    program.UnloadMessageWindows();

    // Once this member holds a text, the warning uses it instead of the English one. The pick
    // below makes the text colour 65535, equal to the background again.
    program.state.modMain.gstrLocColorsMessage = u"Farben gleich";
    PickColour(*form->cpFore, 65535);
    EXPECT_EQ(program.state.modMain.gstrMessage, u"Farben gleich");
    program.UnloadMessageWindows();
    // A value set from code is no pick, so the sample's own colour is put back separately for the
    // picture.
    form->cpFore->Value(0);
    form->chktrfont->ForeColor(0);
    EXPECT_TRUE(forms::SaveAsPng(*form, Picture("options-appearance.png")));
}

TEST_F(Previews, ThePickersTakeEveryKeyAndFollowTheHighlightBox) {
    SelectTab(3);
    form->cpFore->Value(32768);
    form->cpFore->SetFocus();
    forms::drive::PressKey(desktop::VK_RIGHT);
    EXPECT_EQ(form->cpFore->Value(), 32768) << "events 4 and 5 answer 0: the key is not used";

    form->chkHighlight->Value(forms::CheckBox::kUnchecked);
    forms::drive::Press(*form->cpBack);
    EXPECT_EQ(win::FindWindow(colorpicker::kPaletteClass, std::nullopt), 0u);
    EXPECT_TRUE(forms::SaveAsPng(*form, Picture("options-appearance-disabled.png")));
}

TEST_F(Previews, TheReaderListSetsTheSingleWordMode) {
    // Index 1 must exist for the loop below; entries are added just when the load left fewer than
    // two.
    while (form->cmbReaderWin->ListCount() < 2)
        form->cmbReaderWin->AddItem(u"mode");
    // On, off and on again: a flag that was set once and not cleared would fail at index 0.
    for (const int index : {1, 0, 1}) {
        form->cmbReaderWin->ListIndex(index);
        EXPECT_EQ(program.state.modMain.gblnTRSingle, index == 1);
    }
}

TEST_F(Previews, TheFontButtonChoosesTheReaderFontWithinItsSizes) {
    struct Case {
        std::optional<desktop::FontChoice> answer;  // nullopt: Cancel
        std::u16string name;
        std::int16_t size;
    };
    // The rows run in order on one form. Size 80 is cut to 72 and 0 raised to 8; halves go to the
    // even number, so 10.5 gives 10 and 11.5 gives 12. Cancel keeps the Tahoma 12 of the row
    // before it.
    const Case cases[] = {
        {desktop::FontChoice{u"Arial", 80, true, false, true, true}, u"Arial", 72},
        {desktop::FontChoice{u"Tahoma", 0}, u"Tahoma", 8},
        {desktop::FontChoice{u"Tahoma", 10.5}, u"Tahoma", 10},
        {desktop::FontChoice{u"Tahoma", 11.5}, u"Tahoma", 12},
        {std::nullopt, u"Tahoma", 12},
    };
    auto& button = static_cast<forms::CommandButton&>(Find(u"cmdTRFont"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        desktop::model::ResetCommonDialogs();
        // The test needs a reader window reference that is not null, to see the button drop it;
        // the toolbar object serves for that.
        program.state.frmMainAct.TRW = program.state.frmMainAct.VLToolbar;
        // Set anew for each row, so the checks below show that the button clears both, on Cancel
        // as well.
        form->m_FontUnderline = form->m_FontStrikethru = true;
        desktop::model::QueueFontAnswer(c.answer);
        // Setting a command button's Value to true raises its click.
        button.Value(true);
        EXPECT_FALSE(program.state.frmMainAct.TRW) << "the reader window closes first";
        EXPECT_EQ(form->m_FontName, c.name);
        EXPECT_EQ(form->m_FontSize, c.size);
        EXPECT_FALSE(form->m_FontUnderline);
        EXPECT_FALSE(form->m_FontStrikethru);
        const auto shown = desktop::model::ShownFontDialogs();
        // The record of shown dialogs is reset in each round, so one entry is expected, and the
        // check guards the index below.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].flags, desktop::CF_SCREENFONTS);
    }
}

TEST_F(Previews, OpeningTheEditorStopsTheHoverFirst) {
    // The list starts empty here, so its front is the first call made by opening the editor.
    ClearCalls(kHtmlDouble);
    form->cmdProns_Click();
    ASSERT_FALSE(Calls(kHtmlDouble).empty());
    EXPECT_EQ(Calls(kHtmlDouble).front(), "killHover()");
    EXPECT_TRUE(program.state.modMain.gblnPronsOpen);
    form->PronunciationEditor().Unload();
}

// The speed slider and the voice list against the real speech service.
class LiveSpeech : public SpeechTest {
protected:
    // Matches part of a call: "Speed=" finds a change to any speed, "Speed=40" one that starts
    // with those digits.
    bool EngineHeard(std::u16string_view call) {
        const auto calls = EngineCalls();
        return std::any_of(calls.begin(), calls.end(), [&](const std::u16string& c) {
            return c.find(call) != std::u16string::npos;
        });
    }
    // Counts the stops recorded so far, so a test takes the number first and compares the growth.
    std::size_t Stops() {
        const auto& calls = program.recordedSteps.calls();
        return std::count(calls.begin(), calls.end(), u"frmMainAct.access_StopAll");
    }
};

TEST_F(LiveSpeech, OnlyALeftButtonReleaseOnTheSpeedSliderSetsTheSpeed) {
    auto& form = Form();
    program.state.frmMainAct.mblnInFormLoad = false;
    form.Show();
    form.sldSpeed->Value(3);
    engine->Reset();
    const auto stops = Stops();
    forms::drive::ClickAt(*form.sldSpeed, {5, 5}, forms::kRightButton);
    EXPECT_FALSE(EngineHeard(u"Speed=")) << "the right button leaves the speed";
    EXPECT_EQ(Stops(), stops + 1) << "but stops the reading";

    // The keyboard moves the slider without a release: the speed waits for OK.
    form.sldSpeed->SetFocus();
    forms::drive::PressKey(forms::vbKeyRight);
    EXPECT_EQ(form.sldSpeed->Value(), 4);
    EXPECT_FALSE(EngineHeard(u"Speed="));

    // Calls the release handler directly with the left button. The slider is at 4 after the key,
    // and the speed sent is ten times that.
    form.sldSpeed_MouseUp(1);
    EXPECT_TRUE(EngineHeard(u"Speed=40"));
    EXPECT_EQ(Stops(), stops + 2);

    // The thumb dragged to 8: its release gives the speech manager the position let go at.
    auto& slider = *form.sldSpeed;
    // The slider's width is in twips while the pointer works in pixels, so it is converted before
    // the thumb's place for position 8 in the range 1 to 10 is worked out.
    const int width = forms::TwipsToPixelsX(slider.Width());
    forms::drive::MoveTo(slider, {slider.ThumbX(), 10});
    forms::drive::PressButton();
    forms::drive::MoveTo(slider, {forms::SliderThumbX(width, 1, 10, 8), 10});
    forms::drive::ReleaseButton();
    EXPECT_EQ(slider.Value(), 8);
    EXPECT_TRUE(EngineHeard(u"Speed=80"));
    // Three releases, three stops: the right button, the direct call and this drag. The arrow key
    // added none.
    EXPECT_EQ(Stops(), stops + 3);
}

TEST_F(LiveSpeech, ChoosingAVoiceSwitchesToItWithTheSlidersSpeedOnlyAfterTheLoad) {
    auto& form = Form();
    auto& m = program.state.modMain;
    form.sldSpeed->Value(6);
    ASSERT_GE(form.cmbVoices->ListCount(), 2);
    // While this flag is set, a change in the voice list is taken as part of the fill and does not
    // reach the speech manager.
    program.state.frmMainAct.mblnInFormLoad = true;
    engine->Reset();
    const std::int32_t before = m.glngVoiceID;
    // Takes whichever of the first two rows is not selected, so the choice is a real change.
    form.cmbVoices->ListIndex(form.cmbVoices->ListIndex() == 1 ? 0 : 1);
    EXPECT_EQ(m.glngVoiceID, before);
    EXPECT_FALSE(EngineHeard(u"Voice="));

    program.state.frmMainAct.mblnInFormLoad = false;
    const auto stops = Stops();
    // Row 2 carries voice ID 3. The slider was set to 6 at the start, so the switch also sends
    // Speed=60.
    form.cmbVoices->ListIndex(2);  // Test Carol
    EXPECT_EQ(Stops(), stops + 1);
    EXPECT_EQ(m.glngVoiceID, 3);
    EXPECT_TRUE(EngineHeard(u"Speed=60"));
}

}  // namespace
}  // namespace vl::app::testing
