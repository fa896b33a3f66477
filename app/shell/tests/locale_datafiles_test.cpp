// The main form's localisation, the texts of every window from the shipped files, and the data
// folder's seeding from the program folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "app/mainform/frmMainAct.h"
#include "app/options/frmProns.h"
#include "app/shell/ComCalls.h"
#include "app/shell/frmWindows8Notify.h"
#include "app/shell/modLocale.h"
#include "app/shell/modMain.h"
#include "app/shell/tests/program_fixture.h"
#include "platform/vb/strings.h"
#include "platform/win/files.h"
#include "platform/win/machine.h"
#include "platform/win/message_queue.h"
#include "platform/win/paths.h"
#include "platform/win/profile.h"

namespace vl::app::testing {
namespace {

namespace fs = std::filesystem;

// A program whose program folder is a folder of the test's machine root.
class ProgramFolderTest : public ProgramTest {
protected:
    void SetUp() override {
        fs::create_directories(programFolder_);
        // These tests do not go through modMain::Main, so the data folder is set here; DataFile
        // builds its paths on it.
        modMain::SetDataFolder(program);
    }
    void Ship(const std::string& name, const std::string& content) const {
        std::ofstream(programFolder_ / name, std::ios::binary) << content;
    }
    std::u16string DataFile(std::u16string_view name) const {
        return program.state.modMain.gstrDataFolder + u"\\" + std::u16string(name);
    }
    std::shared_ptr<frmMainAct> MainForm() { return DialogForm(); }

    // Declared before folder_, whose initialiser reads it; swapping the two would use an unbuilt
    // path.
    fs::path programFolder_ = win::Machine::Root() / "program";
    ScopedEnvironment folder_{"VOCALINE_PROGRAM_FOLDER", programFolder_.string()};
};

using Localisation = ProgramFolderTest;

TEST_F(Localisation, ControlsTabsAndFurtherTextsComeFromLocaleIni) {
    // The real locale component reads the file here, so it has to be registered before
    // LocaliseControls runs.
    ASSERT_EQ(com::RegisterServer(VLSPEAK4_LOCALE_MODULE), S_OK);
    // A line is a group, a name and a text parted by "-". The group may be the form, with a
    // control or a tab as the name, or a heading such as ExitMenu or Message that is looked up by
    // name.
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
    // Tabs are counted from 1; the sixth has an entry under About, while the first has none and
    // keeps its designed caption.
    EXPECT_EQ(form->tbtab->Tabs(6).Caption(), u"Info");
    EXPECT_EQ(form->tbtab->Tabs(1).Caption(), u"Speech");
    EXPECT_TRUE(program.state.modMain.gblnTabCaptionsLocalised);
    // The boxes give way once a tab text has been found; without locale.ini, as in the next test,
    // txtAbout stays visible.
    for (const auto box : frmMainAct::kTabCaptionBoxes)
        EXPECT_FALSE(form->FindControl(box)->Visible()) << "the tabs show their own captions";
    EXPECT_EQ(modLocale::LocalisedText(program, u"ExitMenu", u"OpenOptions"), u"Optionen");
    // A lookup without an entry gives an empty text, not an error.
    EXPECT_EQ(modLocale::LocalisedText(program, u"Download", u"Url"), u"");
    // The options dialog's own texts are filled too.
    EXPECT_EQ(program.state.modMain.gstrLocAltMessage, u"Nicht mit Alt");
    EXPECT_EQ(program.state.modMain.gstrLocHelpURL, u"http://hilfe.example/");
    EXPECT_EQ(program.state.modMain.gstrLocShiftMessage, u"");
    form->Unload();
}

TEST_F(Localisation, WithoutTheFilesTheDesignStaysAndTheMessagesAreEmpty) {
    // The number in the key is the index: string21 goes to strings[21], and an entry without a
    // key, such as 20, is empty.
    Ship("VL6LocaleSettings.ini", "[Locale]\r\nstring1=Nothing to save\r\nstring21=Too long\r\n");
    auto form = MainForm();
    form->LoadLocaleStrings();
    form->LocaliseControls();
    // A reference, so the check after the second LoadLocaleStrings sees the new state.
    const auto& strings = program.state.frmMainAct.strings;
    EXPECT_EQ(strings[1], u"Nothing to save");
    EXPECT_EQ(strings[20], u"");
    EXPECT_EQ(strings[21], u"Too long");
    EXPECT_EQ(form->chkSelection->Caption(), u"S&peak text selections");
    EXPECT_TRUE(form->FindControl(u"txtAbout")->Visible());
    EXPECT_TRUE(program.state.modMain.gLocalisedTexts.empty());

    // Loading again must clear what the earlier file gave; an entry that kept its old text would
    // still read "Nothing to save".
    fs::remove(programFolder_ / "VL6LocaleSettings.ini");
    form->LoadLocaleStrings();
    EXPECT_EQ(strings[1], u"");
    form->Unload();
}

// The windows with the texts the program folder's files give them, on the data folder as shipped:
// the translation and dictionary windows and the first-run wizard (their components, created as
// the program creates them), the Windows 8 notice, and the main program's message, menu, tooltip
// and title texts. A text the files do not give would show empty or as "X".
class ShippedTexts : public ProgramFolderTest {
protected:
    void SetUp() override {
        // The base makes the program folder and sets the data folder first; the shipped files are
        // then copied into it, so the windows read the same texts as an installed program.
        ProgramFolderTest::SetUp();
        fs::copy(VLSPEAK4_DATA_DIR, programFolder_,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        RegisterSettings();
    }
    // The real components, once the main form has loaded over their doubles (the real wizard
    // would show at the load).
    static void RegisterWindows() {
        for (const char* module : {TRANSLATOR_MODULE, DICTIONARY_MODULE, FIRSTRUN_MODULE})
            ASSERT_EQ(com::RegisterServer(module), S_OK) << module;
    }
    void TearDown() override {
        // The translation and dictionary windows may still be loaded when their rows are done, so
        // whatever is open is unloaded here.
        for (const auto& window : forms::Forms())
            window->Unload();
    }
    // The value of a key of a shipped INI file.
    std::u16string Shipped(const char* file, std::u16string_view section,
                           std::u16string_view key) const {
        // A missing section or key gives the empty default.
        return win::profile::GetStringW(win::FromHostPath(programFolder_ / file), section, key, u"",
                                        1024);
    }
};

// What a window shows: its title ("" names the form) and each named control's caption, or its
// text for a text box.
using Texts = std::vector<std::pair<std::u16string, std::u16string>>;
// The texts are copied out, so the result stays good after the window is gone. A name without a
// control is listed with a mark in place of its text.
Texts Shown(forms::Form& window, std::initializer_list<std::u16string_view> controls) {
    Texts shown;
    for (const std::u16string_view name : controls) {
        if (name.empty()) {
            shown.emplace_back(u"(title)", window.Caption());
            continue;
        }
        forms::Control* control = window.FindControl(name);
        if (!control) {
            shown.emplace_back(name, u"(no such control)");
            continue;
        }
        // A text box has no Caption; what the user sees is its Text.
        const bool textBox = control->kind() == forms::ControlKind::TextBox;
        shown.emplace_back(name, control->Get(textBox ? u"Text" : u"Caption").ToString());
    }
    return shown;
}

TEST_F(ShippedTexts, EveryWindowShowsTheTextsTheShippedFilesGiveIt) {
    auto form = MainForm();
    RegisterWindows();
    // The rows hold functions, not results, so a window is opened when its turn comes and its
    // failures carry its name from the SCOPED_TRACE.
    const struct Window {
        const char* name;
        std::function<Texts()> open;
    } windows[] = {
        {"translation window",
         [&] {
             auto translator = CreateObject(u"Translator.TranslatorClass");
             CallByName(translator.get(), u"GetWindowHwnd");  // made, not shown
             auto window = forms::FindForm(u"frmTranslator");
             if (!window) return Texts{{u"frmTranslator", u"(not loaded)"}};
             Texts shown = Shown(*window, {u"", u"fraLang", u"lblFrom", u"txtCurrent", u"lblTo",
                                           u"Text1", u"fraTrans", u"btnTrans"});
             // The main program knows the window by its translated title and four blanks.
             EXPECT_EQ(window->Caption(),
                       Shipped("VL6LocaleSettings.ini", u"WindowTitles", u"1") + u"    ");
             return shown;
         }},
        {"dictionary window",
         [&] {
             auto dictionary = CreateObject(u"Dictionary.clsDictionaryClass");
             CallByName(dictionary.get(), u"DoLookup",
                        {com::Variant(u"about:blank"), com::Variant(u"word"), com::Variant(LONG(0)),
                         com::Variant(u"en")});
             auto window = forms::FindForm(u"frmDictionaryForm");
             if (!window) return Texts{{u"frmDictionaryForm", u"(not loaded)"}};
             // Eight blanks follow the dictionary's title, against four for the translation
             // window; the comparison includes them.
             EXPECT_EQ(window->Caption(),
                       Shipped("VL6LocaleSettings.ini", u"WindowTitles", u"2") + u"        ");
             return Shown(*window, {u"", u"btnClose"});
         }},
        {"first-run wizard",
         [&] {
             // The wizard is modal: a person reads it once it shows its texts (its designed
             // title gone), then cancels it.
             Texts shown;
             // The look posts itself again for as long as the wizard is not ready; the limit of
             // 100000 turns ends the wait with a failure in place of a hang.
             int turns = 0;
             // The closure refers to itself and to the locals here by reference, so these have to
             // live until ShowWizard has returned. That holds because ShowWizard is modal and look
             // stops posting itself before the wizard closes.
             std::function<void()> look = [&] {
                 auto wizard = forms::FindForm(u"Setup");
                 // FindForm gives null until the wizard is loaded, and the designed title shows
                 // that its texts are not filled yet; reading earlier would list the design's
                 // captions.
                 const bool localised = wizard && wizard->Caption() != u"First Run Wizard";
                 if (!localised && ++turns < 100000) {
                     win::PostClosure(win::CurrentThreadId(), look);
                     return;
                 }
                 if (!localised) {
                     ADD_FAILURE() << "the wizard never showed its texts";
                     // Without the unload the modal ShowWizard would not return and the test would
                     // hang.
                     if (wizard) wizard->Unload();
                     return;
                 }
                 shown = Shown(
                     *wizard,
                     {u"",       u"Back",         u"Back2",   u"Cancel",  u"Cancel2", u"Cancel3",
                      u"Next",   u"Next2",        u"Finish",  u"Speak1",  u"Speak2",  u"Speak3",
                      u"Label1", u"Label2",       u"Label3",  u"Label4",  u"Label5",  u"Label6",
                      u"Label7", u"Label9",       u"Label11", u"Label12", u"Option1", u"Option2",
                      u"Reset",  u"txtOnlineHelp"});
                 // Setting a command button's Value to True clicks it; this closes the wizard and
                 // makes ShowWizard answer False.
                 wizard->FindControl(u"Cancel")->Let(u"Value", com::Variant(true));
             };
             // Posted before ShowWizard, because that call does not return until the wizard has
             // closed; the wizard's own message loop runs the closure.
             win::PostClosure(win::CurrentThreadId(), look);
             auto wizard = CreateObject(u"FirstRun.WizardClass");
             EXPECT_EQ(CallByName(wizard.get(), u"ShowWizard").ToString(), u"False");
             return shown;
         }},
        {"Windows 8 notice",
         [&] {
             auto notice = forms::New<frmWindows8Notify>();
             notice->SetProgram(program);
             notice->Load();
             return Shown(*notice, {u"", u"lblMessage", u"txtVocalineDownload", u"btnOk"});
         }},
        {"main program's messages, tooltips, menus and titles",
         [&] {
             // These two calls fill the strings, PDF notes, window titles and launcher texts
             // listed below, so they have to come first.
             form->LoadLocaleStrings();
             form->LoadLauncherTexts();
             const auto& f = program.state.frmMainAct;
             Texts shown;
             // The keys are numbered from 1, so entry 0 of strings and of PDF is left out.
             for (std::size_t n = 1; n < f.strings.size(); ++n)
                 shown.emplace_back(u"string" + text::FromUtf8(std::to_string(n)), f.strings[n]);
             for (std::size_t n = 1; n < f.PDF.size(); ++n)
                 shown.emplace_back(u"PDF" + text::FromUtf8(std::to_string(n)), f.PDF[n]);
             shown.emplace_back(u"TranslatorWindowTitle", f.TranslatorWindowTitle);
             shown.emplace_back(u"mstrDictionaryWindowTitle", f.mstrDictionaryWindowTitle);
             const auto& launcher = form->launcherTexts;
             for (const auto& [name, value] :
                  {std::pair{u"earlierVersionMessage", &launcher.earlierVersionMessage},
                   {u"oldPdfNotice", &launcher.oldPdfNotice},
                   {u"hideBar", &launcher.hideBar},
                   {u"showBar", &launcher.showBar},
                   {u"openOptions", &launcher.openOptions}})
                 shown.emplace_back(name, *value);
             return shown;
         }},
    };
    for (const Window& window : windows) {
        SCOPED_TRACE(window.name);
        const Texts shown = window.open();
        // An empty list would pass the loop below without a single check.
        EXPECT_FALSE(shown.empty());
        for (const auto& [control, text] : shown) {
            SCOPED_TRACE(text::ToUtf8(control));
            // Trimmed, so that a text made of blanks counts as none.
            EXPECT_NE(vb::Trim(text), u"") << "no text";
            EXPECT_NE(text, u"X") << "the missing text's mark";
        }
    }
    form->Unload();
}

using Seeding = ProgramFolderTest;

TEST_F(Seeding, MissingFilesAreCopiedAndExistingOnesKept) {
    Ship("html.ini", "[new]\r\n");
    Ship("settings.ini", "[DefaultSettings]\r\n");
    Ship("lang.ini", "[locale]\r\nlocale=en\r\n");
    // The user's file is in place before the copy; its [old] must survive although the program
    // folder ships a [new] one.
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
    // The second run finds the files of the first already there and leaves them, so the single log
    // line can come from sites.ini alone.
    form->CopyDataFiles();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find(u"sites.ini"), std::u16string::npos);
    EXPECT_TRUE(win::files::Exists(DataFile(u"pron.ini")));
    form->Unload();
}

// The whole value has to be a positive number: 12x is not read as 12, and 0 and -5 are refused.
// All of these give 13000, as do a missing key and a missing file.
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
        // The rows share the data folder, so the file of the row before is removed first.
        win::files::DeleteFile(DataFile(u"Config.ini"));
        if (c.config) {
            ASSERT_EQ(win::files::WriteAll(DataFile(u"Config.ini"), c.config), 0);
        }
        EXPECT_EQ(form->GetMP3SizeLimit(), c.limit);
        // The method stores the limit in the program's state as well as returning it, and the two
        // have to agree, also when the default is used.
        EXPECT_EQ(program.state.frmMainAct.mlngMP3SizeLimit, c.limit);
    }
    form->Unload();
}

}  // namespace
}  // namespace vl::app::testing
