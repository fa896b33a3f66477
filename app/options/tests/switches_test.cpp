// The options dialog's check boxes that act at once: the controls they enable, the program's
// flags, the start-with-Windows entry and the alternative keypress's registration.
#include <optional>
#include <string>

#include "app/options/tests/options_fixture.h"
#include "app/shell/modMain.h"
#include "platform/win/registry.h"

namespace vl::app::testing {
namespace {

namespace reg = win::registry;

class Switches : public OptionsDialogTest {
protected:
    void SetUp() override {
        RegisterSettings();
        modMain::SetDataFolder(program);
        OptionsDialogTest::SetUp();
    }
    static std::optional<std::u16string> RunCommand() {
        return reg::ReadString(reg::HKEY_CURRENT_USER, modMain::kRunKey, modMain::kRunValue);
    }
    void Set(forms::CheckBox& box, int value) {
        // The click follows a changed value only, so each case starts from the other side.
        box.Value(value == 0 ? 1 : 0);
        box.Value(value);
    }
};

TEST_F(Switches, EachValueEnablesItsControlsAndSetsItsEffects) {
    const auto& m = program.state.modMain;
    for (int value : {0, 1, 2}) {
        SCOPED_TRACE("value " + std::to_string(value));
        const bool ticked = value == 1, nonZero = value != 0;

        Set(*form->chkIdentify, value);
        EXPECT_EQ(Find(u"chkHyperlink").Enabled(), ticked);
        EXPECT_EQ(form->txtHyper->Enabled(), ticked);

        Set(*form->chkHotkey, value);
        EXPECT_EQ(Find(u"chkAlt").Enabled(), ticked);
        EXPECT_EQ(form->txtHotKeyAssign(0).Enabled(), ticked);
        EXPECT_EQ(form->HotKey->Enabled(), ticked);

        Set(*form->chkAlwaysStart, value);
        EXPECT_EQ(RunCommand().has_value(), nonZero);

        form->chkSelection->Value(1);
        form->chkReadBrowse->Value(2);
        Set(*form->chkSpeech, value);
        EXPECT_EQ(form->chkSelection->Enabled(), ticked);
        EXPECT_TRUE(form->chkReadBrowse->Enabled()) << "speech off leaves this box as it was";
        EXPECT_EQ(m.gblnSpeakSelections, ticked);
        EXPECT_EQ(m.gblnReadOptions, ticked);

        Set(*form->chkReadBrowse, value);
        EXPECT_EQ(m.gblnReadOptions, nonZero);
    }
}

TEST_F(Switches, CancelTakesTheStartEntryBackThroughTheReloadedBox) {
    form->chkAlwaysStart->Value(0);
    ASSERT_FALSE(RunCommand());
    form->chkAlwaysStart->Value(1);
    ASSERT_TRUE(RunCommand());
    form->cmdCancel_Click();
    EXPECT_FALSE(RunCommand());
}

}  // namespace
}  // namespace vl::app::testing
