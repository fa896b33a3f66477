// The tray icon's right click and the selection menu, through the menu double: when a menu
// opens, what its items offer, and what a chosen item does.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/mainform/frmMainAct.h"
#include "app/shell/ComCalls.h"
#include "app/shell/tests/program_fixture.h"
#include "app/shell/tests/speech_fixture.h"
#include "platform/base/text.h"

namespace vl::app::testing {
namespace {

constexpr const char* kMenu = "VLMenu.clsMenu";

std::vector<std::string> Split(const std::string& text, char at) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t next; (next = text.find(at, start)) != std::string::npos; start = next + 1)
        parts.push_back(text.substr(start, next - start));
    parts.push_back(text.substr(start));
    return parts;
}

class TrayMenu : public ProgramTest {
protected:
    void SetUp() override {
        RegisterSettings();
        form = DialogForm();
    }
    // Unloaded, its timers cannot tick into a later test's program.
    void TearDown() override { form->Unload(); }
    // A fresh record, and the menu answers `chosen` after highlighting the items of `path`.
    void ScriptMenu(int chosen, const std::string& path = "") {
        std::filesystem::remove(DoublesFolder() / (std::string(kMenu) + ".calls"));
        Script(kMenu, "Path=" + path + "\nShowTray=" + std::to_string(chosen) +
                          "\nShowAt=" + std::to_string(chosen) + "\n");
    }
    bool MenuShown() const {
        for (const auto& call : Calls(kMenu))
            if (call.starts_with("ShowTray(") || call.starts_with("ShowAt(")) return true;
        return false;
    }
    // The added items' arguments, item 1 first.
    std::vector<std::vector<std::string>> Items() const {
        std::vector<std::vector<std::string>> items;
        for (const auto& call : Calls(kMenu))
            if (call.starts_with("AddItem(") && call.ends_with(")"))
                items.push_back(Split(call.substr(8, call.size() - 9), ','));
        return items;
    }
    MainFormMembers& f() { return program.state.frmMainAct; }
    ModMainVariables& m() { return program.state.modMain; }

    std::shared_ptr<frmMainAct> form;
};

TEST_F(TrayMenu, ARightClickOpensNothingWhileAnotherJobHoldsTheProgram) {
    const std::vector<std::pair<const char*, std::function<void(ProgramState&)>>> cases{
        {"mid-loading", [](ProgramState& s) { s.frmMainAct.blnMidLoading = true; }},
        {"MP3 being prepared", [](ProgramState& s) { s.frmMainAct.blnMakingMP3 = true; }},
        {"data files updating", [](ProgramState& s) { s.frmMainAct.mblnUpdating = true; }},
        {"a menu already open", [](ProgramState& s) { s.frmMainAct.hHook = 1; }},
        {"engine saving MP3", [](ProgramState& s) { s.modMain.gblnEngineSavingMp3 = true; }},
    };
    for (const auto& [name, set] : cases) {
        SCOPED_TRACE(name);
        ScriptMenu(5);
        set(program.state);
        form->Vl4tray_rightclick(10, 10);
        EXPECT_FALSE(MenuShown());
        EXPECT_FALSE(f().blnUnload);
        f().blnMidLoading = f().blnMakingMP3 = f().mblnUpdating = false;
        f().hHook = 0;
        m().gblnEngineSavingMp3 = false;
    }
}

TEST_F(TrayMenu, TheChosenTrayItemIsCarriedOutAndTheMenuCloses) {
    f().VLToolbar = CreateObject(u"Toolbar.clsToolbar");
    f().ToolbarShowing = true;
    for (const int separator : {1, 3}) {
        ScriptMenu(separator);
        form->Vl4tray_rightclick(10, 10);
        EXPECT_TRUE(MenuShown());
        EXPECT_TRUE(f().ToolbarShowing);
        EXPECT_FALSE(f().blnUnload);
        EXPECT_FALSE(m().gblnMenuShowing);
        EXPECT_EQ(f().hHook, 0u);
        EXPECT_FALSE(f().cP);
    }

    // Item 2 hides the shown toolbar; the next menu offers to show it.
    ScriptMenu(2);
    form->Vl4tray_rightclick(10, 10);
    EXPECT_FALSE(f().ToolbarShowing);
    EXPECT_EQ(Items().at(1).at(0), text::ToUtf8(form->launcherTexts.hideBar));
    ScriptMenu(0);
    form->Vl4tray_rightclick(10, 10);
    EXPECT_EQ(Items().at(1).at(0), text::ToUtf8(form->launcherTexts.showBar));
    const auto toolbar = Calls("Toolbar.clsToolbar");
    EXPECT_NE(std::find(toolbar.begin(), toolbar.end(), "HideBar()"), toolbar.end());

    // The options item shows the dialog and marks it for the housekeeping tick.
    ScriptMenu(4);
    form->Vl4tray_rightclick(10, 10);
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(f().mhwndBringToFront, form->hWnd());
    form->Hide();

    // Exit: the unload is left to the housekeeping tick, the hover reader held still until then;
    // the menu's hook and object go at once.
    ScriptMenu(5);
    form->Vl4tray_rightclick(10, 10);
    EXPECT_TRUE(f().blnUnload);
    EXPECT_TRUE(m().gblnMenuShowing);
    EXPECT_EQ(f().hHook, 0u);
    EXPECT_FALSE(f().cP);
    f().blnUnload = false;
}

TEST_F(TrayMenu, TheSelectionMenuEnablesWhatTheSelectionAndVoiceAllow) {
    struct Case {
        const char* selection;
        std::int32_t voice;
        bool urlBlank;
        const char* mp3Enabled;
        const char* dictionaryEnabled;
    } cases[] = {
        {"word", 1, false, "True", "True"},
        {"  word  ", 1, false, "True", "True"},
        {"two words", 1, false, "True", "False"},
        {"", 1, false, "True", "False"},  // an empty selection has no word to look up
        {"word", 1, true, "True", "False"},
        {"word", 201, false, "False", "True"},  // a server voice cannot save MP3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selection + std::string(" voice ") + std::to_string(c.voice));
        ScriptMenu(0);
        Script("VLDictionary.clsDict", c.urlBlank ? "isUrlBlank=True\n" : "isUrlBlank=False\n");
        m().gstrOfficeText = text::FromUtf8(c.selection);
        m().glngVoiceID = c.voice;
        m().gblnVoiceSupportsMp3 = true;
        form->ShowPopup();
        const auto items = Items();
        ASSERT_EQ(items.size(), 5u);
        EXPECT_EQ(items[0][0], "-Vocaline");
        EXPECT_EQ(items[2][6], c.mp3Enabled);
        EXPECT_EQ(items[3][6], c.dictionaryEnabled);
        EXPECT_FALSE(m().gblnMenuShowing);
    }
}

// The real dictionary object, its Dictionary.ini (not shipped) missing, so that it cannot say
// whether an address is configured: after a one-word selection the menus show all the same, the
// tray's Exit can be chosen and the selection menu offers no dictionary.
TEST_F(TrayMenu, AOneWordSelectionShowsTheMenusWhenNoDictionaryAddressCanBeRead) {
    ASSERT_EQ(com::RegisterServer(VLDICTIONARY_MODULE), S_OK);
    m().gstrOfficeText = u"Single";
    ScriptMenu(0);
    form->ShowPopup();
    EXPECT_TRUE(MenuShown());
    const auto items = Items();
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[3][6], "False") << "no dictionary to look the word up in";
    ScriptMenu(5);
    form->Vl4tray_rightclick(10, 10);
    EXPECT_TRUE(MenuShown());
    EXPECT_TRUE(f().blnUnload) << "Exit was chosen";
    f().blnUnload = false;
}

TEST_F(TrayMenu, AHighlightedItemIsKeptForSpeakingAndAClickEndsTheMenu) {
    m().gstrOfficeText = u"two words";
    ScriptMenu(5, "2,5");
    form->ShowPopup();
    EXPECT_EQ(f().mstrMenuItemText, u"Close");
    EXPECT_EQ(m().glngReadState, 1);

    // With the program's own texts not spoken, a caption stays silent and untouched.
    std::u16string caption = u"&Close";
    m().gblnReadOptions = false;
    form->SpeakMenuItemText(caption);
    EXPECT_EQ(caption, u"&Close");
    EXPECT_FALSE(m().gblnSpeaking);
}

TEST_F(TrayMenu, ADoubleClickShowsTheDialogUnlessTheProgramIsLoadingOrMakingAnMp3) {
    for (const bool busy : {true, false}) {
        SCOPED_TRACE(busy);
        f().blnMidLoading = busy;
        form->Vl4tray_leftdbclick(10, 10);
        EXPECT_EQ(form->Visible(), !busy);
        f().blnMidLoading = false;
        f().blnMakingMP3 = busy;
        form->Vl4tray_leftdbclick(10, 10);
        EXPECT_EQ(form->Visible(), !busy);
        f().blnMakingMP3 = false;
    }
    form->Hide();
}

TEST_F(TrayMenu, TheDictionaryItemLooksUpTheSelectedWordAndHidesTheDialog) {
    ScriptMenu(4);
    Script("VLDictionary.clsDict", "isUrlBlank=False\n");
    m().gstrOfficeText = u"word!?";
    form->Show();
    form->ShowPopup();
    const auto dictionary = Calls("VLDictionary.clsDict");
    EXPECT_NE(std::find(dictionary.begin(), dictionary.end(), "DefWord(word)"), dictionary.end())
        << "the punctuation around the word is not looked up";
    EXPECT_EQ(m().gstrOfficeText, u"word");
    EXPECT_NE(std::find(dictionary.begin(), dictionary.end(), "EnableForm()"), dictionary.end());
    EXPECT_FALSE(form->Visible());
    EXPECT_TRUE(f().clDict);
}

TEST_F(TrayMenu, TheSpeakItemStopsAndWaitsATenthOfASecondBeforeSpeaking) {
    ScriptMenu(2);
    m().gstrOfficeText = u"two words";
    m().gblnSpeakingOwnText = true;
    const win::TimePoint before = win::Now();
    form->ShowPopup();
    EXPECT_GE(win::Now() - before, std::chrono::milliseconds(100));
    EXPECT_FALSE(m().gblnSpeakingOwnText);
    const auto& later = program.recordedSteps.calls();
    EXPECT_NE(std::find(later.begin(), later.end(), u"frmMainAct.access_StopAll"), later.end());
}

TEST_F(SpeechTest, AHighlightedMenuCaptionIsSpokenWithoutItsAccessKeyMarker) {
    auto& m = program.state.modMain;
    for (const bool readOptions : {false, true}) {
        SCOPED_TRACE(readOptions);
        m.gblnReadOptions = readOptions;
        std::u16string caption = u"&Close";
        Form().SpeakMenuItemText(caption);
    }
    ASSERT_EQ(Spoken().size(), 1u);
    EXPECT_TRUE(Spoken()[0].ends_with(" [Close]")) << Spoken()[0];
    EXPECT_TRUE(m.gblnSpeakingOwnText);
}

}  // namespace
}  // namespace vl::app::testing
