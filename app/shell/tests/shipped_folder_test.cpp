// The main form with real components over their doubles, on a program folder laid out as the build
// and the run scenario lay it out (the shipped data files as they are): the load's add-on
// step with the real installer (ExtInstall), and the toolbar's hide button through the real
// toolbar (aids/Toolbar); the real toolbar beside the real text reader window (aids/ReaderWin).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/shell/ComCalls.h"
#include "app/shell/modMain.h"
#include "app/shell/tests/program_fixture.h"
#include "platform/base/text.h"
#include "platform/com/safearray.h"
#include "platform/desktop/message_box.h"
#include "platform/desktop/screen_image.h"
#include "platform/forms/driving.h"
#include "platform/forms/form.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/window_paint.h"
#include "platform/win/files.h"
#include "platform/win/paths.h"
#include "platform/win/profile.h"
#include "platform/win/shell_execute.h"
#include "platform/win/window.h"

namespace vl::app::testing {
namespace {

namespace fs = std::filesystem;

// Firefox in the Program Files folder, with the extension in its first profile.
void InstallFirefoxWithTheExtension() {
    const fs::path firefox = win::Machine::Root() / "Program Files/Mozilla Firefox/firefox";
    fs::create_directories(firefox.parent_path());
    std::ofstream(firefox) << "#!/bin/sh\n";
    fs::permissions(firefox, fs::perms::owner_all);
    const fs::path mozilla = win::Machine::Root() / "user/AppData/Roaming/Mozilla/Firefox";
    fs::create_directories(mozilla / "Profiles/abc.default/extensions");
    std::ofstream(mozilla / "profiles.ini") << "[Profile0]\r\nPath=Profiles/abc.default\r\n";
    std::ofstream(mozilla /
                  "Profiles/abc.default/extensions/{79ecc569-888e-47b8-abbc-bea375652ba2}.xpi")
        << "xpi";
}

// The main form loaded as the options dialog alone over the shipped program folder; each test
// registers its real components over their doubles.
class ShippedFolder : public ProgramTest {
protected:
    void SetUp() override {
        RegisterSettings();
        fs::copy(VLSPEAK4_DATA_DIR, programFolder_, fs::copy_options::recursive);
        form_ = DialogForm();
        program.SetMainForm(form_);
        modMain::SetDataFolder(program);
        desktop::model::ResetMessageBoxes();
        win::model::ResetShellExecutions();
    }
    void TearDown() override {
        program.state.frmMainAct.VLToolbar.reset();
        for (const auto& other : forms::Forms())
            if (other.get() != form_.get()) other->Unload();
        if (form_->IsLoaded()) form_->Unload();
    }
    std::string Marker() const {
        return win::files::ReadAll(win::FromHostPath(programFolder_ / "ff.dat")).value_or("(none)");
    }

    fs::path programFolder_ = win::Machine::Root() / "program";
    ScopedEnvironment folder_{"VOCALINE_PROGRAM_FOLDER", programFolder_.string()};
    std::shared_ptr<frmMainAct> form_;
};

TEST_F(ShippedFolder, TheInstallersAnswerSaysWhetherFirefoxIsInstalledAndNoBoxIsShown) {
    ASSERT_EQ(com::RegisterServer(EXTINSTALL_MODULE), S_OK);
    EXPECT_FALSE(form_->SetUpFirefoxPlugin()) << "no Firefox on this machine";
    EXPECT_EQ(Marker(), "(none)");

    InstallFirefoxWithTheExtension();
    EXPECT_TRUE(form_->SetUpFirefoxPlugin());
    EXPECT_EQ(Marker(), "true") << "the load reads Firefox through the extension's bridge";
    EXPECT_TRUE(win::model::ShellExecutions().empty()) << "nothing to offer Firefox";

    const auto boxes = desktop::model::ShownMessageBoxes();
    EXPECT_TRUE(boxes.empty()) << text::ToUtf8(boxes.front().text);
    EXPECT_TRUE(failures.empty());
}

TEST_F(ShippedFolder, TheToolbarsHideButtonIsHeardWhenTheHandOverFileCannotBeWritten) {
    ASSERT_EQ(com::RegisterServer(TOOLBAR_MODULE), S_OK);
    ASSERT_EQ(com::RegisterServer(SHADEOVER_MODULE), S_OK);
    auto& f = program.state.frmMainAct;
    f.VLToolbar = CreateObject(u"Toolbar.clsToolbar");
    form_->AdviseToolbarEvents();
    CallByName(f.VLToolbar.get(), u"showBar");
    f.ToolbarShowing = true;
    // A folder where the hand-over file goes: it can be neither written nor read.
    ASSERT_EQ(
        win::files::CreateFolder(program.state.modMain.gstrDataFolder + u"\\RivedoRodaVudu.ini"),
        ERROR_SUCCESS);
    const auto bar = forms::FindForm(u"Toolbar");
    ASSERT_TRUE(bar);
    forms::drive::Press(*bar->FindControl(u"btnHide"));
    EXPECT_FALSE(bar->Visible());
    EXPECT_FALSE(f.ToolbarShowing) << "the program knows the bar is hidden";
    EXPECT_TRUE(f.blnMinimizeClickedLast);
    EXPECT_TRUE(f.mstrScreenReadText.empty());
}

TEST_F(ShippedFolder, TheTextReadersTickerBarAndTheToolbarEachShowWhole) {
    for (const char* module : {TOOLBAR_MODULE, SHADEOVER_MODULE, READERWIN_MODULE})
        ASSERT_EQ(com::RegisterServer(module), S_OK) << module;
    form_->CopyDataFiles();  // the shipped settings, as the load seeds the data folder
    auto& f = program.state.frmMainAct;
    f.VLToolbar = CreateObject(u"Toolbar.clsToolbar");
    form_->LoadSettings();  // the toolbar where the settings place it
    CallByName(f.VLToolbar.get(), u"showBar");
    // A reading in the text reader's ticker bar, which spans the top of the screen, its first
    // word marked: as the reading controller feeds it, in the shipped reader font.
    f.TRW = CreateObject(u"ReaderWin.clsShowForm");
    LetByName(f.TRW.get(), u"TickerText",
              com::Variant(com::SafeArray::OfStrings({u"Reading", u"the", u"page", u"aloud."})));
    LetByName(f.TRW.get(), u"WordNo", com::Variant(LONG{0}));
    forms::DoEvents();

    const auto bar = forms::FindForm(u"Toolbar");
    const auto ticker = forms::FindForm(u"frmDocked");
    ASSERT_TRUE(bar && ticker);
    ASSERT_TRUE(win::IsWindowVisible(bar->hWnd()) && win::IsWindowVisible(ticker->hWnd()));
    const win::RECT barRect = win::GetWindowRect(bar->hWnd());
    const win::RECT tickerRect = win::GetWindowRect(ticker->hWnd());
    EXPECT_EQ(tickerRect.top, 0);
    EXPECT_GE(barRect.top, tickerRect.bottom) << "the toolbar lies under the ticker bar";
    // The screen shows the toolbar whole, its top edge included: where its outline is, what it
    // paints itself.
    const gdi::Bitmap screen = desktop::RenderScreen();
    const gdi::Bitmap own = desktop::RenderWindow(bar->hWnd());
    const auto outline = gdi::GetWindowRgn(bar->hWnd());
    int covered = 0, shown = 0;
    for (int y = 0; y < barRect.height(); ++y)
        for (int x = 0; x < barRect.width(); ++x) {
            if (outline && !outline->Contains({x, y})) continue;
            ++shown;
            covered += screen.Pixel(barRect.left + x, barRect.top + y) != own.Pixel(x, y);
        }
    EXPECT_GT(shown, 0);
    EXPECT_EQ(covered, 0) << "pixels of the toolbar covered";
    LetByName(f.TRW.get(), u"WordNo", com::Variant(LONG{-1}));
    f.TRW.reset();
}

}  // namespace
}  // namespace vl::app::testing
