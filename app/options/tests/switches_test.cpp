// The options dialog's check boxes that act at once: the controls they enable, the program's
// flags, the start-with-Windows entry and the alternative keypress's registration.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/options/tests/options_fixture.h"
#include "app/shell/modMain.h"
#include "platform/base/text.h"
#include "platform/forms/driving.h"
#include "platform/win/caret.h"
#include "platform/win/files.h"
#include "platform/win/hot_keys.h"
#include "platform/win/registry.h"
#include "platform/win/window_input.h"

namespace vl::app::testing {
namespace {

namespace reg = win::registry;

// Changes the options dialog's check boxes from code and reads back what each change did: enabled
// controls, program flags, the start entry in the registry, the registered keypress and the calls
// a page control's double wrote to its log. SetUp registers the settings and sets the data folder
// before the base fixture's SetUp runs, so both are in place by then. Set makes sure a value
// arrives as a change, and ClearCalls empties the log so that a check sees just the calls made
// after it. The later cases work through focus, typed keys, a settings file and Cancel.
class Switches : public OptionsDialogTest {
protected:
    void SetUp() override {
        RegisterSettings();
        modMain::SetDataFolder(program);
        OptionsDialogTest::SetUp();
    }
    // An empty result stands for no start entry; the tests check its presence and not the
    // command's text.
    static std::optional<std::u16string> RunCommand() {
        return reg::ReadString(reg::HKEY_CURRENT_USER, modMain::kRunKey, modMain::kRunValue);
    }
    static constexpr char kHtmlControl[] = "VL4WebReader.VLctrl.1";
    // Removing a file that does not exist is no error here, so this can run before the double has
    // logged a call.
    static void ClearCalls(const std::string& progId) {
        std::filesystem::remove(DoublesFolder() / (progId + ".calls"));
    }
    // The box can pass through another value on the way: 1 before 0, and 0 before 1 or 2. Effects
    // of that step may be in the log too, so tests that check the outcome read the last call.
    void Set(forms::CheckBox& box, int value) {
        // The click follows a changed value only, so each case starts from the other side.
        box.Value(value == 0 ? 1 : 0);
        box.Value(value);
    }
};

// Value 2, the greyed state, separates two kinds of box: some act only on a tick, others on
// anything but 0.
TEST_F(Switches, EachValueEnablesItsControlsAndSetsItsEffects) {
    const auto& m = program.state.modMain;
    form->txtHotKeyAssign(0).Text(u"Ctl Alt F9");  // an assigned keypress, put back as stored
    // 120 is the virtual-key code of F9, the key named in the text box. Text and code must agree
    // and be set before ApplyHotKeySettings hands them on.
    program.state.modMain.gintHotKeyCode = 120;
    form->ApplyHotKeySettings();
    for (int value : {0, 1, 2}) {
        SCOPED_TRACE("value " + std::to_string(value));
        // Value 0 gives false and false, 1 gives true and true, 2 gives ticked false and nonZero
        // true.
        const bool ticked = value == 1, nonZero = value != 0;

        Set(*form->chkIdentify, value);
        EXPECT_EQ(Find(u"chkHyperlink").Enabled(), ticked);
        EXPECT_EQ(form->txtHyper->Enabled(), ticked);

        Set(*form->chkHotkey, value);
        EXPECT_EQ(Find(u"chkAlt").Enabled(), ticked);
        EXPECT_EQ(form->txtHotKeyAssign(0).Enabled(), ticked);
        EXPECT_EQ(form->HotKey->Enabled(), ticked);
        // Checked beside Enabled, so a control that is switched on but has no key behind it fails.
        EXPECT_EQ(form->HotKey->hKey() != 0, ticked);

        Set(*form->chkAlwaysStart, value);
        EXPECT_EQ(RunCommand().has_value(), nonZero);

        // Both boxes are on before speech changes, so the flags below can come on with it. With
        // speech at 1, the greyed 2 in chkReadBrowse still counts as on and gblnReadOptions is
        // expected true.
        form->chkSelection->Value(1);
        form->chkReadBrowse->Value(2);
        Set(*form->chkSpeech, value);
        EXPECT_EQ(form->chkSelection->Enabled(), ticked);
        EXPECT_TRUE(form->chkReadBrowse->Enabled()) << "speech off leaves this box as it was";
        EXPECT_EQ(m.gblnSpeakSelections, ticked);
        EXPECT_EQ(m.gblnReadOptions, ticked);

        // This box sets the flag without regard to speech: at 2 the speech step has just left
        // gblnReadOptions false, and this click must turn it on again.
        Set(*form->chkReadBrowse, value);
        EXPECT_EQ(m.gblnReadOptions, nonZero);

        ClearCalls(kHtmlControl);
        Set(*form->chkSelection, value);
        // Runs against the other boxes: continuous reading is available at 0 and 2 and blocked
        // only by a tick.
        EXPECT_EQ(form->chkContRead->Enabled(), !ticked);
        EXPECT_EQ(m.gblnSelectionMade, ticked);
        // Stops the test here because back() on an empty list is undefined.
        ASSERT_FALSE(Calls(kHtmlControl).empty());
        EXPECT_EQ(Calls(kHtmlControl).back(), "killHover()");

        ClearCalls(kHtmlControl);
        Set(*form->chkHighlight, value);
        for (std::u16string_view name : {u"cpFore", u"cpBack"})
            EXPECT_EQ(static_cast<ColourPicker&>(Find(name)).Enabled(), ticked);
        EXPECT_EQ(Find(u"chkFore").Enabled(), ticked);
        EXPECT_EQ(Find(u"chkBack").Enabled(), ticked);
        // For value 1 the box may go through 0 first, so a False call can stand before the True
        // one; the last call is what counts.
        EXPECT_EQ(Calls(kHtmlControl).back(),
                  std::string("allowBackgroundHover(") + (ticked ? "True" : "False") + ")");

        Set(*form->chkTextRead, value);
        for (std::u16string_view name : {u"chkWindow", u"cmbReaderWin", u"cmdTRFont"})
            EXPECT_EQ(Find(name).Enabled(), ticked);
        EXPECT_EQ(program.state.frmMainAct.TRW != nullptr, ticked)
            << "a greyed box releases the reader window";

        Set(*form->chkAdvanced, value);
        // The two tab strips trade places, and a greyed box gives the same view as a ticked one.
        EXPECT_EQ(form->tbtab->Visible(), nonZero);
        EXPECT_EQ(form->tbTabSpeech->Visible(), !nonZero);
    }
}

TEST_F(Switches, TheSimpleViewLeavesTheVoiceAndWhatIsReadOverTheOneTabStrip) {
    // Collects names in the order of this list, so the expected lists below must keep that order
    // to compare equal.
    const auto shown = [&] {
        std::vector<std::u16string> names;
        for (std::u16string_view name :
             {u"fraVoices",     u"fraSettings", u"fraRead",  u"cmdProns",   u"fraInteraction",
              u"fraColours",    u"fraMouse",    u"fraTR",    u"fraStartup", u"fraUpdates",
              u"cmdReset",      u"fraMask",     u"fraAbout", u"txtSpeech",  u"txtCustom",
              u"txtAppearance", u"txtProg",     u"txtMask",  u"txtAbout",   u"tbtab",
              u"tbTabSpeech"})
            if (Find(name).Visible()) names.emplace_back(name);
        return names;
    };
    form->chkAdvanced->Value(forms::CheckBox::kChecked);
    // Tab 5 is left selected so that the return from the simple view can be checked: its frame,
    // fraMask, must go away and then come back without another selection.
    SelectTab(5);
    form->chkAdvanced->Value(forms::CheckBox::kUnchecked);
    EXPECT_EQ(shown(), (std::vector<std::u16string>{u"fraVoices", u"fraSettings", u"txtSpeech",
                                                    u"tbTabSpeech"}));
    EXPECT_TRUE(Find(u"fraVoices").Enabled());
    // Frames the simple view hides must be disabled as well, not just invisible.
    EXPECT_FALSE(Find(u"fraRead").Enabled());
    EXPECT_TRUE(forms::SaveAsPng(*form, Picture("options-simple-view.png")));

    form->chkAdvanced->Value(forms::CheckBox::kChecked);
    EXPECT_EQ(shown(),
              (std::vector<std::u16string>{u"fraMask", u"txtSpeech", u"txtCustom", u"txtAppearance",
                                           u"txtProg", u"txtMask", u"txtAbout", u"tbtab"}));
    EXPECT_TRUE(forms::SaveAsPng(*form, Picture("options-mask.png")));

    // Localised captions are drawn on the tabs themselves: no caption box comes back.
    form->chkAdvanced->Value(forms::CheckBox::kUnchecked);
    for (std::u16string_view name : {u"txtCustom", u"txtMask"})
        Find(name).Visible(false);
    // Set while the simple view is on, so the next tick is the first to see it. The same tick
    // showed all six caption boxes above; now it must leave only txtSpeech, which the simple view
    // was already showing.
    program.state.modMain.gblnTabCaptionsLocalised = true;
    form->chkAdvanced->Value(forms::CheckBox::kChecked);
    EXPECT_EQ(shown(), (std::vector<std::u16string>{u"fraMask", u"txtSpeech", u"tbtab"}));
}

TEST_F(Switches, InFirefoxOrDuringTheLoadTheHighlightBoxLeavesThePageControlAlone) {
    // Each pass turns on exactly one of the two conditions, which shows that either is enough by
    // itself to hold back the call.
    for (const bool firefox : {true, false}) {
        program.state.frmMainAct.ReadingInFireFox = firefox;
        program.state.frmMainAct.mblnInFormLoad = !firefox;
        ClearCalls(kHtmlControl);
        Set(*form->chkHighlight, 1);
        // The dialog's own side of the tick still happens; only the call to the page control is
        // held back.
        EXPECT_TRUE(form->cpFore->Enabled());
        EXPECT_TRUE(Calls(kHtmlControl).empty());
    }
}

TEST_F(Switches, TickingTheKeypressBoxRegistersTheAssignedCombinationAndNoneRegistersNothing) {
    // The stored assignment, as the settings load puts it into the hot-key control.
    form->txtHotKeyAssign(0).Text(u"Ctl Alt F9");
    program.state.modMain.gintHotKeyCode = 120;
    form->ApplyHotKeySettings();
    // Presses Ctrl+Alt+F9 in the modelled Windows; true means that a registration took the press.
    const auto held = [] { return win::model::PressHotKey(win::MOD_CONTROL | win::MOD_ALT, 120); };
    Set(*form->chkHotkey, 0);
    EXPECT_FALSE(held());
    // The box is known to be at 0, so setting the value directly is already a change.
    form->chkHotkey->Value(forms::CheckBox::kChecked);
    EXPECT_TRUE(held());

    // A box that names no keypress: the control still holds the key, which the user no longer
    // sees, and ticking the box must not make it live.
    form->txtHotKeyAssign(0).Text(u"None");
    // Goes through 0 first, so the tick is a fresh click that meets the text "None" and not the
    // earlier registration.
    Set(*form->chkHotkey, 1);
    EXPECT_FALSE(held());
    EXPECT_FALSE(form->HotKey->Enabled());
}

TEST_F(Switches, CaptionBoxesHandTheFocusToWhatTheyCaption) {
    struct Case {
        std::u16string_view caption;
        forms::Control* target;  // null: the focus stays on the caption
    };
    // The targets depend on these four boxes, and a disabled control cannot take the focus.
    form->chkIdentify->Value(forms::CheckBox::kChecked);
    form->chkHotkey->Value(forms::CheckBox::kChecked);
    form->chkHighlight->Value(forms::CheckBox::kChecked);
    form->chkTextRead->Value(forms::CheckBox::kChecked);
    const Case cases[] = {
        {u"chkAlt", &form->txtHotKeyAssign(0)}, {u"chkBack", &*form->cpBack},
        {u"chkFore", &*form->cpFore},           {u"chkHyperlink", &*form->txtHyper},
        {u"chkSpeed", &*form->sldSpeed},        {u"chkWindow", &*form->cmbReaderWin}};
    // A control must be on the visible tab to take the focus, so each caption's tab is selected
    // first. The fall-through, 3, serves chkBack, chkFore and chkWindow.
    const auto tabOf = [](std::u16string_view caption) {
        if (caption == u"chkSpeed") return 1;
        if (caption == u"chkAlt" || caption == u"chkHyperlink") return 2;
        return 3;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text::ToUtf8(c.caption));
        SelectTab(tabOf(c.caption));
        Find(c.caption).SetFocus();
        // Compares window handles, so it is the real Windows focus that must have moved and not
        // only the form's record of it.
        EXPECT_EQ(win::GetFocus(), c.target->hWnd());
    }
    // Links not identified: the link text's caption keeps the focus.
    form->chkIdentify->Value(forms::CheckBox::kUnchecked);
    // Unticking chkIdentify disables this caption, so it is enabled by hand to let it take the
    // focus at all.
    Find(u"chkHyperlink").Enabled(true);
    SelectTab(2);
    Find(u"chkHyperlink").SetFocus();
    EXPECT_EQ(win::GetFocus(), Find(u"chkHyperlink").hWnd());
}

// Tries both ways into a text box, typed keys and a mouse press; neither may change the text,
// select any of it or bring up a caret.
TEST_F(Switches, TheSampleNeverShowsACaretOrTakesAKey) {
    SelectTab(3);
    form->chktrfont->SetFocus();
    forms::drive::Type(u"abc");
    forms::drive::Press(*form->chktrfont);
    EXPECT_EQ(form->chktrfont->Text(), u"Sample");
    EXPECT_EQ(form->chktrfont->SelLength(), 0);
    EXPECT_EQ(form->chktrfont->SelStart(), 0);
    EXPECT_FALSE(win::CaretShownIn(form->chktrfont->hWnd()));
}

TEST_F(Switches, TheFillRunsTheViewHighlightAndLinkBoxesEvenWhenUnchanged) {
    // The folder must exist before the settings file can be written into it.
    ASSERT_EQ(win::files::CreateFolders(program.state.modMain.gstrDataFolder), ERROR_SUCCESS);
    ASSERT_EQ(win::files::WriteAll(program.state.modMain.gstrDataFolder + u"\\settings.ini",
                                   "[DefaultSettings]\r\nHighlight=False\r\nAdvanced=False\r\n"
                                   "Identify=False\r\n"),
              ERROR_SUCCESS);
    // Brings the boxes to the file's three False values beforehand, so the load changes none of
    // them and no click follows from a changed value.
    for (forms::CheckBox* box : {&*form->chkHighlight, &*form->chkAdvanced, &*form->chkIdentify})
        Set(*box, 0);
    // Controls put out of step with their unticked boxes.
    form->cpFore->Enabled(true);
    form->tbtab->Visible(true);
    form->txtHyper->Enabled(true);
    // With no value changing, the three controls can only come right if the load runs the boxes'
    // effects itself.
    form->LoadSettings();
    EXPECT_FALSE(form->cpFore->Enabled());
    EXPECT_FALSE(form->tbtab->Visible());
    EXPECT_FALSE(form->txtHyper->Enabled());
}

TEST_F(Switches, CancelTakesTheStartEntryBackThroughTheReloadedBox) {
    form->chkAlwaysStart->Value(0);
    ASSERT_FALSE(RunCommand());
    // The tick writes the start entry at once, before OK, so Cancel has a real registry change to
    // take back. Nothing in the test stores the ticked state before then.
    form->chkAlwaysStart->Value(1);
    ASSERT_TRUE(RunCommand());
    form->cmdCancel_Click();
    EXPECT_FALSE(RunCommand());
}

}  // namespace
}  // namespace vl::app::testing
