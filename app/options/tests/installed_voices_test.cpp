// The options dialog's voice list over the real speech service on a fresh machine, as the load
// fills it: every voice of the synthesiser, the shipped settings' voice chosen, and a voice far
// down the list picked by the user through the drop-down.
#include <gtest/gtest.h>

#include "app/mainform/frmMainAct.h"
#include "app/shell/modMain.h"
#include "app/shell/tests/program_fixture.h"
#include "platform/desktop/screen_image.h"
#include "platform/forms/driving.h"
#include "platform/sapi/tokens.h"
#include "platform/win/profile.h"
#include "tools/RunScenario/MachineSetup.h"
#include "tools/RunScenario/RunScenarioConfig.h"

namespace vl::app::testing {
namespace {

class InstalledVoices : public ProgramTest {
protected:
    void TearDown() override {
        if (!form_) return;
        if (const auto& speech = program.state.frmMainAct.m_oSpeech) speech->Uninitialise();
        form_->Unload();
    }
    std::shared_ptr<frmMainAct> form_;
};

TEST_F(InstalledVoices, TheDialogListsEveryVoiceAndTheUserPicksOneFarDownTheList) {
    std::string error;
    ASSERT_TRUE(run::SetUpMachine(run::DefaultMachineSetup(), &error)) << error;
    RegisterSettings();  // OK writes through them
    modMain::SetDataFolder(program);
    form_ = DialogForm();
    form_->InitSpeechEngine();
    form_->LoadSettings();
    auto& voices = *form_->cmbVoices;
    EXPECT_GE(voices.ListCount(), int(sapi::EnumerateTokens().size()));
    EXPECT_EQ(voices.Text(), u"American English") << "the shipped settings' voice";
    EXPECT_EQ(program.state.modMain.glngVoiceID, 1);
    int german = -1;
    for (int i = 0; i < voices.ListCount(); ++i)
        if (voices.List(i) == u"German") german = i;
    ASSERT_GE(german, forms::ComboBox::kDropDownRows) << "beyond the drop-down's first page";

    program.state.frmMainAct.mblnInFormLoad = false;
    form_->tbtab->SelectedItem(form_->tbtab->Tabs(1));  // the voice's tab
    form_->Show();
    forms::drive::Pick(voices, german);
    EXPECT_EQ(voices.Text(), u"German");
    EXPECT_GT(program.state.modMain.glngVoiceID, 1000) << "German's line of safevoices.ini";

    forms::drive::Press(voices);  // opened again, at the voice picked, for a person to look at
    ASSERT_NE(voices.DropDownWindow(), 0u);
    EXPECT_LE(voices.DropDownTopIndex(), german);
    EXPECT_GT(voices.DropDownTopIndex() + forms::ComboBox::kDropDownRows, german);
    const std::filesystem::path folder = VLSPEAK4_REVIEW_DIR;
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(desktop::SaveScreenAsPng(folder / "options_voice_list.png"));
    forms::drive::Press(voices);

    form_->cmdOK_Click();
    EXPECT_EQ(win::profile::GetString(program.state.modMain.gstrDataFolder + u"\\settings.ini",
                                      "DefaultSettings", "Voice", "", 250),
              "German");
}

}  // namespace
}  // namespace vl::app::testing
