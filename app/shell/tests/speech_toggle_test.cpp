// Switching speech off and on: the CTRL key through the desktop's keyboard, the hot key through
// the housekeeping tick, and what a toggle does to cursors, the hover reader and the settings bus.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/shell/ComCalls.h"
#include "app/shell/modMain.h"
#include "app/shell/tests/program_fixture.h"
#include "interfaces/prjToolbar.h"
#include "platform/desktop/keyboard.h"
#include "platform/desktop/program.h"
#include "platform/win/files.h"
#include "platform/win/message_queue.h"
#include "tests/bus/receiver_process.h"

namespace vl::app::testing {
namespace {

namespace dm = desktop::model;
using desktop::VK_CONTROL;

constexpr const char* kPageReaderDouble = "VL4WebReader.VLctrl.1";

// Starts from a state in which a toggle counts: speech enabled, the CTRL key allowed and the last
// pass marked as having read something. A test that wants a toggle refused has to clear one of
// these itself.
class SpeechToggle : public ProgramTest {
protected:
    void SetUp() override {
        // The keyboard model is reset on both sides of a test because some tests here end with
        // CTRL still down, and a key left down would be the next test's starting state.
        dm::ResetKeyboard();
        form_ = DialogForm();
        program.SetMainForm(form_);
        auto& m = program.state.modMain;
        m.gblnLastPassRead = true;  // the pointer rests on a readable window
        m.gblnSpeechEnabled = true;
        form_->chkUseCtl->Value(forms::CheckBox::kChecked);
        form_->chkShowIcon->Value(forms::CheckBox::kChecked);
        program.state.frmMainAct.TranslatorWindowTitle = u"Translation";
    }
    void TearDown() override {
        dm::ResetKeyboard();
        if (form_->IsLoaded()) form_->Unload();
    }

    bool ToggledOff() const { return program.state.modMain.gblnSpeechToggledOff; }
    // Counts exact matches in the double's record. The record keeps growing within a test, so a
    // test that wants the calls of certain toggles alone takes a count before them and subtracts
    // it.
    int HtmlCalls(const std::string& call) {
        const auto calls = Calls(kPageReaderDouble);
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }

    dm::Program other_{u"translator.exe"};
    std::shared_ptr<frmMainAct> form_;
};

// Of the eight presses in the table, four toggle: the first, second, fifth and eighth. A press
// refused because of the option or the translator costs the following press as well, since that
// one then matches the recorded key state; the one after it counts again.
TEST_F(SpeechToggle, EachNewPressOfCtrlTogglesOnceAndIgnoredPressesShiftTheRecordedState) {
    win::HWND translator = 0;
    enum Key { kPress, kHold, kRelease };
    const struct {
        const char* what;
        Key key;
        bool useCtl;
        bool translatorShowing;
        // The expected state after the step, not whether the step toggled: "released" after the
        // first press still expects true.
        bool toggledOff;
    } steps[] = {
        {"first press: off", kPress, true, false, true},
        {"held down: no second toggle", kHold, true, false, true},
        {"released", kRelease, true, false, true},
        {"pressed again: on", kPress, true, false, false},
        {"released", kRelease, true, false, false},
        {"CTRL key switched off in the options", kPress, false, false, false},
        {"released", kRelease, true, false, false},
        {"the next press reads as recorded and is ignored once", kPress, true, false, false},
        {"released", kRelease, true, false, false},
        {"then it counts again", kPress, true, false, true},
        {"released", kRelease, true, false, true},
        {"the translator showing", kPress, true, true, true},
        {"released", kRelease, true, true, true},
        {"translator gone: ignored once again", kPress, true, false, true},
        {"released", kRelease, true, false, true},
        {"counted", kPress, true, false, false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        form_->chkUseCtl->Value(s.useCtl ? forms::CheckBox::kChecked : forms::CheckBox::kUnchecked);
        // The window is made once and kept for the steps that show it. Its title carries trailing
        // spaces that TranslatorWindowTitle lacks, so the match has to hold despite the padding.
        if (s.translatorShowing && !translator)
            translator = other_.CreateWindow({.className = u"Trans",
                                              .title = u"Translation    ",
                                              .style = win::WS_VISIBLE,
                                              .rect = {0, 0, 9, 9}});
        if (!s.translatorShowing && translator) {
            // Windows lets a window be destroyed only by the thread that created it, so the call
            // runs inside the program that owns it.
            other_.Run([&] { win::DestroyWindow(translator); });
            translator = 0;
        }
        if (s.key == kPress) dm::PressKey(VK_CONTROL);
        if (s.key == kRelease) dm::ReleaseKey(VK_CONTROL);
        // Two polls per step, so a press handled twice would show: on the first step one toggle
        // leaves true, while a second would put it back to false.
        form_->timerCtrlKey_Timer();
        form_->timerCtrlKey_Timer();
        EXPECT_EQ(ToggledOff(), s.toggledOff);
    }
}

TEST_F(SpeechToggle, TheTimerWatchesTheKeyAndAToggleEndsAPlayRequest) {
    program.state.frmMainAct.VLToolbar = CreateObject(u"Toolbar.clsToolbar");
    // Set beforehand so that the toggle has a play request to end; the toolbar must exist too, as
    // its record shows the button change.
    program.state.frmMainAct.blnSpeakingSelection = true;
    dm::PressKey(VK_CONTROL);
    // Within five of the poll's ticks (designed at 1 ms, it ticks at the platform's minimum).
    win::PumpUntil([&] { return ToggledOff(); },
                   win::Now() + 5 * win::Millis(win::USER_TIMER_MINIMUM));
    EXPECT_TRUE(ToggledOff());
    EXPECT_FALSE(program.state.frmMainAct.blnSpeakingSelection);
    const auto toolbar = Calls("Toolbar.clsToolbar");
    EXPECT_EQ(std::count(toolbar.begin(), toolbar.end(), "SetPlayButtonGraphic(False)"), 1)
        << "the Play button shows play";
}

TEST_F(SpeechToggle, SwitchingOffBlocksCursorsAndHoverAndSwitchingOnRestartsThem) {
    auto& m = program.state.modMain;
    VLConds& hover = form_->access();
    // The reader is started first, otherwise finding it stopped after the toggle would prove
    // nothing. The reference stays on the form's own object, so the later checks see its live
    // state.
    hover.Start();
    form_->ToggleSpeech();
    EXPECT_TRUE(ToggledOff());
    EXPECT_EQ(program.state.modHook.gintCursorSet, 1) << "block-speech cursors";
    EXPECT_FALSE(hover.Running()) << "Quit";
    EXPECT_EQ(m.glngReadState, 1);
    EXPECT_EQ(HtmlCalls("unhighlight()"), 1);
    EXPECT_FALSE(program.state.frmMainAct.mobjController) << "released at the end";

    // The second call starts from the off state left by the first, so one routine is checked in
    // both directions: the cursor set goes from 0 to 1 to 2.
    form_->ToggleSpeech();
    EXPECT_FALSE(ToggledOff());
    EXPECT_EQ(program.state.modHook.gintCursorSet, 2) << "speech cursors";
    EXPECT_TRUE(hover.Running());
    EXPECT_EQ(hover.Delay(), 300);
    EXPECT_TRUE(hover.ReadText && hover.ReadOther);
    EXPECT_TRUE(m.gblnRestartContRead);
    EXPECT_EQ(HtmlCalls("resetHover()"), 1);
}

TEST_F(SpeechToggle, WithSpeechOffInTheOptionsTheKeyOnlyInterrupts) {
    auto& m = program.state.modMain;
    m.gblnSpeechEnabled = false;
    m.gblnSpeakSelections = false;
    m.gblnSpeechToggledOff = true;  // left from when speech was on
    // A marker value; the test needs only that the first press replaces it.
    m.glngHwndUnderMouse = 4242;
    form_->ToggleSpeech();
    EXPECT_FALSE(ToggledOff()) << "the first press leaves the off state";
    EXPECT_NE(m.glngHwndUnderMouse, 4242u) << "one reading pass at once";
    // Without this the next presses could be refused for want of anything readable, and the loop
    // below would pass without testing the interruption.
    m.gblnLastPassRead = true;  // that pass found nothing; say the next ones read a page

    program.state.frmMainAct.TRW = CreateObject(u"ReaderWin.clsShowForm");
    // The baseline leaves out whatever the first press recorded, so the difference of 2 belongs to
    // the two presses in the loop.
    const int unhighlightsBefore = HtmlCalls("unhighlight()");
    for (int press = 0; press < 2; ++press) {
        form_->ToggleSpeech();
        EXPECT_FALSE(ToggledOff()) << "never left toggled off";
    }
    EXPECT_FALSE(program.state.frmMainAct.TRW) << "the text reader window closes";
    EXPECT_EQ(HtmlCalls("unhighlight()") - unhighlightsBefore, 2);
    EXPECT_EQ(m.glngReadState, 1);
}

TEST_F(SpeechToggle, NothingReadableChangesNothing) {
    auto& m = program.state.modMain;
    m.gblnLastPassRead = false;
    form_->ToggleSpeech();
    EXPECT_FALSE(ToggledOff());
    EXPECT_EQ(program.state.modHook.gintCursorSet, 0);
    EXPECT_FALSE(program.state.frmMainAct.mobjController);
    // The last-pass flag was cleared above and is not set again here, so the toggle that follows
    // rests on the peer's flag.
    m.gblnPeerSpeaking = true;  // a peer speaking is reason enough
    form_->ToggleSpeech();
    EXPECT_TRUE(ToggledOff());
}

TEST_F(SpeechToggle, AnotherProcessHearsSpeechEnabledOnlyWhenSpeechIsOn) {
    bus_test::ReceiverProcess receiver;
    // The receiver must be listening before the first toggle, or that broadcast would be missed.
    // In its lines, -1 is COM's VARIANT_TRUE and 0 is VARIANT_FALSE.
    ASSERT_TRUE(receiver.ready());
    form_->ToggleSpeech();
    EXPECT_TRUE(receiver.WaitForLine("1 OnSpeechEnabledChanged 0"));
    form_->ToggleSpeech();
    EXPECT_TRUE(receiver.WaitForLine("1 OnSpeechEnabledChanged -1"));

    program.state.modMain.gblnSpeechEnabled = false;
    form_->ToggleSpeech();
    // A broadcast that should not happen cannot be waited for. A speed change is sent after the
    // toggle instead; once its line has arrived, an earlier broadcast from the toggle would be in
    // the list too.
    auto marker = CreateObject<IqlCommunicationController>(CLSID_qlCommunicationController);
    ASSERT_EQ(marker->put_Speed(77), S_OK);
    EXPECT_TRUE(receiver.WaitForLine("1 OnSpeedChanged 77"));
    // Both values are added up, so a third broadcast gives 3 whichever state it carries.
    EXPECT_EQ(receiver.Count("1 OnSpeechEnabledChanged 0") +
                  receiver.Count("1 OnSpeechEnabledChanged -1"),
              2);
    EXPECT_EQ(receiver.Quit(), 0);
}

TEST_F(SpeechToggle, AHotKeyPressIsToggledByTheNextHousekeepingTickOnce) {
    form_->txtHotKeyAssign(0).Text(u"Ctl + F9");
    // Function key codes are consecutive, so F1 plus 8 is F9, the key named in the text box.
    program.state.modMain.gintHotKeyCode = desktop::VK_F1 + 8;
    form_->chkHotkey->Value(forms::CheckBox::kChecked);
    form_->ApplyHotKeySettings();
    ASSERT_NE(form_->HotKey->hKey(), 0);
    form_->chkUseCtl->Value(forms::CheckBox::kUnchecked);  // the CTRL of the combination

    // The presses set a flag and do not count: both fall before the tick, which toggles once.
    // Toggling for each press would end with speech on again.
    for (int press = 0; press < 2; ++press) {
        dm::TypeKey(desktop::VK_F1 + 8, {VK_CONTROL});
        win::DoEvents();
    }
    EXPECT_TRUE(program.state.frmMainAct.m_blnHotkeyPressed);
    EXPECT_FALSE(ToggledOff()) << "left to the housekeeping tick";
    form_->tmrMouse_Timer();
    EXPECT_TRUE(ToggledOff()) << "two presses within one tick toggle once";
    EXPECT_FALSE(program.state.frmMainAct.m_blnHotkeyPressed);
    // With the flag cleared by the previous tick, this one must leave the state alone.
    form_->tmrMouse_Timer();
    EXPECT_TRUE(ToggledOff());
}

TEST_F(SpeechToggle, TheOptionsSwitchGivesUpTheStoredCombinationAndTakesItBackAtOnce) {
    RegisterSettings();
    modMain::SetDataFolder(program);
    ASSERT_EQ(win::files::CreateFolders(program.state.modMain.gstrDataFolder), ERROR_SUCCESS);
    // The stored assignment, as the settings load puts it back.
    form_->txtHotKeyAssign(0).Text(u"Ctl F9");
    program.state.modMain.gintHotKeyCode = desktop::VK_F1 + 8;
    form_->chkHotkey->Value(forms::CheckBox::kChecked);
    form_->ApplyHotKeySettings();
    form_->chkUseCtl->Value(forms::CheckBox::kUnchecked);  // the CTRL of the combination
    // The user presses the combination in another program; the housekeeping tick follows.
    const auto pressCombination = [&] {
        dm::TypeKey(desktop::VK_F1 + 8, {VK_CONTROL});
        win::DoEvents();
        form_->tmrMouse_Timer();
        // Returns the state after the press, not whether the press worked. The three calls below
        // give true, true, false: the first toggles, the second changes nothing, the third toggles
        // back.
        return ToggledOff();
    };
    ASSERT_TRUE(pressCombination()) << "the stored combination stops speech";

    form_->chkHotkey->Value(forms::CheckBox::kUnchecked);
    form_->cmdOK_Click();
    EXPECT_TRUE(pressCombination()) << "switched off: the combination no longer reaches it";
    EXPECT_EQ(form_->HotKey->hKey(), 0);

    // No OK click follows here, unlike the switching off above: ticking the box has to register
    // the stored combination by itself.
    form_->chkHotkey->Value(forms::CheckBox::kChecked);
    EXPECT_FALSE(pressCombination()) << "switched on: the stored combination works at once";
}

}  // namespace
}  // namespace vl::app::testing
