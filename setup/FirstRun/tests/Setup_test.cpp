// The wizard's window: the licence must be accepted before going on, the pages change as the
// table says, the captions come from the localisation file ("X" without it), Finish records the
// marker and Cancel does not.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/base/text.h"
#include "platform/forms/form.h"
#include "platform/forms/twips.h"
#include "platform/win/machine.h"
#include "platform/win/paths.h"
#include "platform/win/shell_execute.h"
#include "platform/win/window.h"
#include "setup/FirstRun/CheckIfWizardHasRan.h"
#include "setup/FirstRun/Setup.h"

namespace {

namespace stdfs = std::filesystem;

// Gives each test an empty program folder and a registry of its own. Prepare reads the folder, so
// a test writes its files first; a file it doesn't write counts as missing.
class SetupWizard : public ::testing::Test {
protected:
    SetupWizard() {
        stdfs::create_directories(folder_);
        vl::forms::SetEndAction([] {});
    }
    ~SetupWizard() override {
        // End() must run while the empty end action is still set; only then is the action taken
        // back. The machine root outlasts this body, because members are destroyed after it.
        vl::forms::End();
        vl::forms::SetEndAction(nullptr);
        stdfs::remove_all(folder_);
    }
    // Binary mode keeps the bytes and line breaks exactly as given. The temporary stream closes at
    // the end of the statement, so the file is complete before Prepare reads it, and a second call
    // replaces the old content.
    void Write(const char* name, const std::string& text) {
        std::ofstream(folder_ / name, std::ios::binary) << text;
    }
    std::u16string Folder() const { return vl::win::FromHostPath(folder_); }

    // A machine of its own, so the marker of one test is not seen by another.
    vl::win::ScopedMachineRoot machine_;
    // One folder per test: ctest runs the tests side by side.
    const stdfs::path folder_ = stdfs::temp_directory_path() /
                                (std::string("setup-wizard-") +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
};

TEST_F(SetupWizard, AcceptingOpensTheWayOnAndTheMarkerComesWithFinish) {
    // Both files are ANSI text: the accented letters are Windows-1252 bytes.
    Write("Licence.txt", "You agree.\r\nTo {all} of it \\ here, d\xe9j\xe0.\r\n");
    // The literal is split after \xfc because a hex escape takes in every hex digit that follows,
    // and the "c" of "ck" is one.
    Write("LauncherLocale.ini",
          "[FrmSetup]\r\n1=Zur\xfc"
          "ck\r\n3=Weiter\r\n5=Sprechen\r\n7=Lizenz\r\n20=Alt\r\n21="
          "Assistent\r\n"
          "[FRm1Msg]\r\nOnlineHelp=http://help.example/\r\n");
    auto wizard = vl::forms::New<vl::firstrun::Setup>();
    wizard->Prepare(Folder());
    wizard->Show();
    EXPECT_EQ(wizard->Caption(), u"Assistent");
    EXPECT_EQ(wizard->Next->Caption(), u"Weiter");
    EXPECT_EQ(wizard->Back2->Caption(), u"Zur\u00fcck");
    EXPECT_EQ(wizard->Speak3->Caption(), u"Sprechen");
    EXPECT_EQ(wizard->Label1->Caption(), u"Lizenz");
    // The file above has no key 4, so this one caption falls back to "X" while its neighbours are
    // translated.
    EXPECT_EQ(wizard->Finish->Caption(), u"X");
    EXPECT_EQ(wizard->HelpAddress(), u"http://help.example/");
    // Emptied first, so that the single call counted below can only come from this click.
    vl::win::model::ResetShellExecutions();
    wizard->txtOnlineHelp->Click();
    const auto opened = vl::win::model::ShellExecutions();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].file, u"http://help.example/")
        << "no browser registered: the shell opens it";
    vl::win::model::ResetShellExecutions();
    // Each line of the file is put behind a line break, so the text begins with one and the file's
    // last break is gone. The bytes E9 and E0 arrive as U+00E9 and U+00E0, and the braces and the
    // backslash, which are control characters in rich text, stay as plain text.
    EXPECT_EQ(wizard->Text1->Text(), u"\r\nYou agree.\r\nTo {all} of it \\ here, d\u00e9j\u00e0.");
    EXPECT_EQ(wizard->Readme->Text(), u"") << "a missing file leaves its box empty";

    EXPECT_FALSE(wizard->Next->Enabled());
    wizard->Option1->Value(true);
    EXPECT_TRUE(wizard->Next->Enabled());
    wizard->Reset->Value(true);
    EXPECT_FALSE(wizard->Next->Enabled());
    EXPECT_TRUE(wizard->Option2->Value());
    // Reset has gone back to Option2 and locked Next, so the licence must be accepted again before
    // the page changes below.
    wizard->Option1->Value(true);

    // The three frames, then their three heading labels. A page shows one of each, in the same
    // place of its half: page 2 gives false, true, false twice.
    const auto shown = [&] {
        return std::vector<bool>{wizard->Frame1->Visible(), wizard->Frame2->Visible(),
                                 wizard->Frame3->Visible(), wizard->Label1->Visible(),
                                 wizard->Label3->Visible(), wizard->Label4->Visible()};
    };
    wizard->Next->Value(true);
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, false, false, true, false}));
    wizard->Next2->Value(true);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, true, false, false, true}));
    wizard->Back2->Value(true);
    EXPECT_EQ(wizard->Page(), 2);
    wizard->Back->Value(true);
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false, true, false, false}));
    EXPECT_TRUE(wizard->Option1->Value()) << "the choice survives going back";
    wizard->Next->Value(true);
    wizard->Next2->Value(true);

    // Checked just before Finish, to show that walking through all the pages doesn't set the
    // marker by itself.
    EXPECT_FALSE(vl::firstrun::WizardHasRan());
    wizard->Finish->Value(true);
    EXPECT_TRUE(wizard->WizardDone());
    EXPECT_FALSE(wizard->WizardCancelled());
    EXPECT_TRUE(vl::firstrun::WizardHasRan());
}

// The design's size is the client area's: every page's buttons lie inside the window, with the
// caption bar or without it (the pages' pictures are in ThePagesArePictured).
TEST_F(SetupWizard, EveryButtonRowLiesInsideTheWindow) {
    // The second round has key 21 with nothing after the "=", which gives an empty title and so a
    // window without a caption bar.
    for (const char* locale : {"[FrmSetup]\r\n21=Vocaline Setup\r\n", "[FrmSetup]\r\n21=\r\n"}) {
        Write("LauncherLocale.ini", locale);
        auto wizard = vl::forms::New<vl::firstrun::Setup>();
        wizard->Prepare(Folder());
        wizard->Show();
        const vl::win::RECT client = vl::win::GetClientRect(wizard->hWnd());
        EXPECT_EQ(client.width(), vl::forms::TwipsToPixelsX(vl::firstrun::kSetupWidth)) << locale;
        EXPECT_EQ(client.height(), vl::forms::TwipsToPixelsY(vl::firstrun::kSetupHeight)) << locale;
        // Counted so that the loop can't pass by finding no buttons at all; a button added to or
        // taken from the design changes this number.
        int buttons = 0;
        for (const vl::forms::Control* c : wizard->Controls()) {
            if (c->kind() != vl::forms::ControlKind::CommandButton) continue;
            ++buttons;
            const vl::win::RECT r = c->PixelRectInForm();
            // The right and bottom of a RECT lie one pixel outside it, so a button whose edge
            // equals the client area's still fits.
            EXPECT_LE(r.bottom, client.bottom) << vl::text::ToUtf8(c->Name());
            EXPECT_LE(r.right, client.right) << vl::text::ToUtf8(c->Name());
        }
        EXPECT_EQ(buttons, 12);
        // Each round ends with its window unloaded, so the next one builds its form anew from the
        // other caption.
        wizard->Unload();
    }
}

// Writes no file at all, so Prepare meets an empty folder. The window is never shown either: the
// captions are set by Prepare, and Cancel works before Show.
TEST_F(SetupWizard, WithoutTheLocalisationFileEveryCaptionIsXAndCancelRecordsNothing) {
    auto wizard = vl::forms::New<vl::firstrun::Setup>();
    wizard->Prepare(Folder());
    EXPECT_EQ(wizard->Caption(), u"X");
    EXPECT_EQ(wizard->Speak1->Caption(), u"X");
    EXPECT_EQ(wizard->Label12->Height(), 375);
    wizard->Cancel->Value(true);
    // Done is true after Finish and after Cancel alike; only WizardCancelled tells the two apart.
    EXPECT_TRUE(wizard->WizardDone());
    EXPECT_TRUE(wizard->WizardCancelled());
    EXPECT_FALSE(vl::firstrun::WizardHasRan());
}

}  // namespace
