// The main form's localisation and the data folder's seeding from the program folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/mainform/frmMainAct.h"
#include "app/options/frmProns.h"
#include "app/shell/modLocale.h"
#include "app/shell/modMain.h"
#include "app/shell/tests/program_fixture.h"
#include "platform/win/files.h"
#include "platform/win/machine.h"

namespace vl::app::testing {
namespace {

namespace fs = std::filesystem;

// A program whose program folder is a folder of the test's machine root.
class ProgramFolderTest : public ProgramTest {
protected:
    void SetUp() override {
        fs::create_directories(programFolder_);
        modMain::SetDataFolder(program);
    }
    void Ship(const std::string& name, const std::string& content) const {
        std::ofstream(programFolder_ / name, std::ios::binary) << content;
    }
    std::u16string DataFile(std::u16string_view name) const {
        return program.state.modMain.gstrDataFolder + u"\\" + std::u16string(name);
    }
    std::shared_ptr<frmMainAct> MainForm() { return DialogForm(); }

    fs::path programFolder_ = win::Machine::Root() / "program";
    ScopedEnvironment folder_{"VOCALINE_PROGRAM_FOLDER", programFolder_.string()};
};

using Localisation = ProgramFolderTest;

TEST_F(Localisation, ControlsTabsAndFurtherTextsComeFromLocaleIni) {
    ASSERT_EQ(com::RegisterServer(VLSPEAK4_LOCALE_MODULE), S_OK);
    Ship("locale.ini",
         "frmMainAct-chkSelection-Texte sprechen\r\n"
         "frmMainAct-chkIdentify-\r\n"                            // no text: the design stays
         "frmMainAct-chkContRead-Weiterlesen - bis zum Ende\r\n"  // cut at the "-"
         "frmMainAct-txtHyper-Verweis\r\n"                        // the user's word is kept
         "frmMainAct-About-Info\r\n"
         "ExitMenu-OpenOptions-Optionen\r\n"
         "Message-Alt-Nicht mit Alt\r\n"
         "OnlineHelp-URL-http://hilfe.example/\r\n"
         "\r\n"
         "frmMainAct-cmdOK-Gut\r\n");  // after an empty line: still read
    auto form = MainForm();
    form->LocaliseControls();

    EXPECT_EQ(form->chkSelection->Caption(), u"Texte sprechen");
    EXPECT_EQ(form->chkIdentify->Caption(), u"&I want links to be identified");
    EXPECT_EQ(form->chkMP3->Caption(), u"&Mp3 Whole Web Page if no selection") << "no entry";
    EXPECT_EQ(form->chkContRead->Caption(), u"Weiterlesen");
    EXPECT_EQ(form->txtHyper->Text(), u"Hyperlink");
    EXPECT_EQ(form->cmdOK->Caption(), u"Gut");
    EXPECT_EQ(form->tbtab->Tabs(6).Caption(), u"Info");
    EXPECT_EQ(form->tbtab->Tabs(1).Caption(), u"Speech");
    EXPECT_TRUE(program.state.modMain.gblnTabCaptionsLocalised);
    for (const auto box : frmMainAct::kTabCaptionBoxes)
        EXPECT_FALSE(form->FindControl(box)->Visible()) << "the tabs show their own captions";
    EXPECT_EQ(modLocale::LocalisedText(program, u"ExitMenu", u"OpenOptions"), u"Optionen");
    EXPECT_EQ(modLocale::LocalisedText(program, u"Download", u"Url"), u"");
    // The options dialog's own texts are filled too.
    EXPECT_EQ(program.state.modMain.gstrLocAltMessage, u"Nicht mit Alt");
    EXPECT_EQ(program.state.modMain.gstrLocHelpURL, u"http://hilfe.example/");
    EXPECT_EQ(program.state.modMain.gstrLocShiftMessage, u"");
    form->Unload();
}

TEST_F(Localisation, WithoutTheFilesTheDesignStaysAndTheMessagesAreEmpty) {
    Ship("VL6LocaleSettings.ini", "[Locale]\r\nstring1=Nothing to save\r\nstring21=Too long\r\n");
    auto form = MainForm();
    form->LoadLocaleStrings();
    form->LocaliseControls();
    const auto& strings = program.state.frmMainAct.strings;
    EXPECT_EQ(strings[1], u"Nothing to save");
    EXPECT_EQ(strings[20], u"");
    EXPECT_EQ(strings[21], u"Too long");
    EXPECT_EQ(form->chkSelection->Caption(), u"S&peak text selections");
    EXPECT_TRUE(form->FindControl(u"txtAbout")->Visible());
    EXPECT_TRUE(program.state.modMain.gLocalisedTexts.empty());

    fs::remove(programFolder_ / "VL6LocaleSettings.ini");
    form->LoadLocaleStrings();
    EXPECT_EQ(strings[1], u"");
    form->Unload();
}

using Seeding = ProgramFolderTest;

TEST_F(Seeding, MissingFilesAreCopiedAndExistingOnesKept) {
    Ship("html.ini", "[new]\r\n");
    Ship("settings.ini", "[DefaultSettings]\r\n");
    Ship("lang.ini", "[locale]\r\nlocale=en\r\n");
    ASSERT_EQ(win::files::WriteAll(DataFile(u"html.ini"), "[old]\r\n"), ERROR_SUCCESS);
    auto form = MainForm();
    form->CopyDataFiles();
    EXPECT_EQ(win::files::ReadAll(DataFile(u"html.ini")), "[old]\r\n");
    EXPECT_EQ(win::files::ReadAll(DataFile(u"settings.ini")), "[DefaultSettings]\r\n");
    EXPECT_TRUE(win::files::Exists(DataFile(u"lang.ini")));
    EXPECT_FALSE(win::files::Exists(DataFile(u"sub.ini"))) << "not shipped: skipped";
    EXPECT_TRUE(logged.empty());

    // A source that cannot be copied (here a folder of that name) is logged with its name, and
    // the files after it are still seeded.
    fs::create_directories(programFolder_ / "sites.ini");
    Ship("pron.ini", "[prons]\r\n");
    form->CopyDataFiles();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find(u"sites.ini"), std::u16string::npos);
    EXPECT_TRUE(win::files::Exists(DataFile(u"pron.ini")));
    form->Unload();
}

TEST_F(Seeding, TheMp3LimitIsAPositiveDecimalNumberOr13000) {
    auto form = MainForm();
    struct Case {
        const char* config;
        std::int32_t limit;
    } cases[] = {{nullptr, 13000},
                 {"[Config]\r\nOther=1\r\n", 13000},
                 {"[Config]\r\nMP3SizeLimit=500\r\n", 500},
                 {"[Config]\r\nMP3SizeLimit=abc\r\n", 13000},
                 {"[Config]\r\nMP3SizeLimit=-5\r\n", 13000},
                 {"[Config]\r\nMP3SizeLimit=0\r\n", 13000},
                 {"[Config]\r\nMP3SizeLimit=12x\r\n", 13000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config ? c.config : "no file");
        win::files::DeleteFile(DataFile(u"Config.ini"));
        if (c.config) {
            ASSERT_EQ(win::files::WriteAll(DataFile(u"Config.ini"), c.config), 0);
        }
        EXPECT_EQ(form->GetMP3SizeLimit(), c.limit);
        EXPECT_EQ(program.state.frmMainAct.mlngMP3SizeLimit, c.limit);
    }
    form->Unload();
}

}  // namespace
}  // namespace vl::app::testing
