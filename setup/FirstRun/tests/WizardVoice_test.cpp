// The wizard's voice: the default voice name, its line of voicemap.ini and the installed token
// with that description, over this machine's real voices.
#include <gtest/gtest.h>

#include "platform/base/text.h"
#include "platform/sapi/tokens.h"
#include "platform/win/files.h"
#include "platform/win/machine.h"
#include "setup/FirstRun/CheckIfWizardHasRan.h"
#include "setup/FirstRun/WizardVoice.h"

namespace {

namespace files = vl::win::files;

// Works on the voices really installed, so the expected "last token" is read from the list and not
// written down as a name.
class WizardVoice : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // Skipping in SetUp also keeps the test body from running, so a machine where the voices
        // cannot be installed reports a skip and not a failure.
        if (!vl::sapi::InstallEspeakVoiceTokens(&error)) GTEST_SKIP() << error;
        tokens_ = vl::sapi::EnumerateTokens();
        // A fatal failure here stops the test body too, which therefore may call tokens_.back()
        // without looking.
        ASSERT_GE(tokens_.size(), 2u);
    }
    // The description of the token that a name in settings.ini selects.
    std::u16string Chosen() {
        // Follows the wizard's whole path: the name from the settings, its description from
        // voicemap.ini, then the token's index. Both files are looked up again on each call, since
        // the test rewrites them in between.
        const auto wanted =
            vl::firstrun::WantedVoiceDescription(folder_, vl::firstrun::DefaultVoiceName(folder_));
        const auto index = vl::firstrun::ChooseVoiceToken(tokens_, wanted);
        return index ? tokens_[*index].description : u"(none)";
    }
    std::u16string folder_ =
        vl::text::FromUtf8(vl::win::Machine::InstalledProgramFolder().string());
    std::vector<vl::sapi::VoiceToken> tokens_;
};

TEST_F(WizardVoice, TheSettingsVoiceIsMappedToAnInstalledDescription) {
    // A line reads description=name, so the lookup goes from the right side to the left: "British
    // English" leads to "eSpeak English (Great Britain)".
    ASSERT_EQ(files::WriteAll(folder_ + u"\\voicemap.ini",
                              "\r\neSpeak English (America)=American English\r\n"
                              "eSpeak English (Great Britain)=British English\r\n"),
              ERROR_SUCCESS);
    // No settings.ini: the empty name takes the first non-empty line.
    EXPECT_EQ(Chosen(), u"eSpeak English (America)");
    const struct {
        std::string voice;
        std::u16string description;
    } cases[] = {
        {"British English", u"eSpeak English (Great Britain)"},
        {"American English", u"eSpeak English (America)"},
        {"american english", tokens_.back().description},  // case-sensitive: no line, the last
        {"Kate", tokens_.back().description},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(files::WriteAll(folder_ + u"\\settings.ini",
                                  "[DefaultSettings]\r\nVoice=" + c.voice + "\r\n"),
                  ERROR_SUCCESS);
        EXPECT_EQ(Chosen(), c.description) << c.voice;
    }
    // Without the map no name leads to a description, and the last token is taken as for an
    // unknown name.
    ASSERT_EQ(files::DeleteFile(folder_ + u"\\voicemap.ini"), ERROR_SUCCESS);
    EXPECT_EQ(Chosen(), tokens_.back().description);
    // With no tokens there is no last one to fall back on, so the result holds no index.
    EXPECT_FALSE(vl::firstrun::ChooseVoiceToken({}, u"eSpeak English (America)"));
}

// Checks the state before, the creation and the state after. The marker's presence is what counts,
// as it is read back with no bytes in it.
TEST(WizardMarker, FinishCreatesTheDataFolderAndTheEmptyMarker) {
    EXPECT_FALSE(vl::firstrun::WizardHasRan());
    ASSERT_TRUE(vl::firstrun::CreateWizardMarker());
    EXPECT_TRUE(vl::firstrun::WizardHasRan());
    EXPECT_EQ(files::ReadAll(vl::firstrun::WizardMarkerPath()), "");
}

}  // namespace
