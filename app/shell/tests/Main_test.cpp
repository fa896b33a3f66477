// The start (modMain.Main) in this process: what a started program holds, a second copy, a
// mutex that cannot be made, and the end through the main form's unload.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/mainform/frmMainAct.h"
#include "app/shell/WindowsVersionDetect.h"
#include "app/shell/modMain.h"
#include "app/shell/tests/program_fixture.h"
#include "app/shell/tests/speech_fixture.h"
#include "platform/base/text.h"
#include "platform/desktop/message_box.h"
#include "platform/desktop/program.h"
#include "platform/desktop/program_windows.h"
#include "platform/testing/child_process.h"
#include "platform/win/clock.h"
#include "platform/win/message_queue.h"
#include "platform/win/named_memory.h"
#include "platform/win/registry.h"
#include "platform/win/window.h"

namespace vl::app::testing {
namespace {

using Start = ProgramTest;

// Runs both sides of the version limit: 5.0 is refused and 5.1, Windows XP, starts. The inner
// block ends the first pretended version before the second begins.
TEST_F(Start, Windows2000IsRefusedWithABoxAndXPStarts) {
    {
        const ScopedOsVersion windows2000("5.0");
        modMain::Main(program);
        EXPECT_EQ(program.exitStatus(), 0);
        EXPECT_FALSE(program.mainForm());
        EXPECT_FALSE(program.state.modMain.ghAppMutex) << "it ends before the mutex";
        const auto boxes = desktop::model::ShownMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text,
                  u"This version of Windows is not supported by Vocaline. Vocaline will now exit.");
        EXPECT_EQ(boxes[0].caption, u"Vocaline");
        EXPECT_EQ(boxes[0].style, desktop::kOkOnly | desktop::kCritical);
        EXPECT_EQ(boxes[0].owner, 0u);
    }
    const ScopedOsVersion windowsXP("5.1");
    // A fresh Program, because the first one already carries an exit status.
    Program onXP;
    modMain::Main(onXP);
    EXPECT_FALSE(onXP.exitStatus());
    EXPECT_TRUE(onXP.mainForm() && onXP.mainForm()->IsLoaded());
    EXPECT_FALSE(onXP.state.modMain.gblnWindows8);
    // The list still holds the box from the refused start, so one means that XP added none.
    EXPECT_EQ(desktop::model::ShownMessageBoxes().size(), 1u) << "no box on XP";
}

// A complete start with settings, speech service and wizard in place. It checks what Main leaves
// behind: a loaded but invisible form, the held mutex, the data folder and the flags.
TEST_F(Start, AStartedProgramHoldsItsStateAndItsHiddenMainForm) {
    RegisterSettings();
    InstallSpeechService(program, "");
    Script("FirstRun.WizardClass", "WizardRan=True\n");
    // Set before Main so that waits during the load pass on the virtual clock.
    win::ScopedVirtualClock clock(win::VirtualTime::AutoAdvance);
    // The pointer rests on the desktop's icons, where the hover reader's passes do nothing.
    desktop::model::Program shell{u"explorer.exe"};
    desktop::model::BuildDesktopIcons(shell);
    modMain::Main(program);
    const auto& m = program.state.modMain;
    EXPECT_FALSE(program.exitStatus());
    ASSERT_TRUE(program.mainForm() && program.mainForm()->IsLoaded());
    EXPECT_FALSE(win::IsWindowVisible(program.mainForm()->hWnd()));
    EXPECT_TRUE(m.ghAppMutex);
    EXPECT_TRUE(m.gblnWindows8) << "the machine model reports 6.2 by default";
    EXPECT_NE(m.gstrDataFolder.find(u"\\Quillon Systems\\Vocaline\\6.0"), std::u16string::npos);
    EXPECT_TRUE(m.gblnFocusDialogOnce);
    // The variant must hold a real Boolean, not an empty value; it is False because the data
    // folder has no FFPlay.dat.
    EXPECT_EQ(m.gvarFFPlay.type(), VT_BOOL);
    EXPECT_FALSE(m.gvarFFPlay.ToBool());
    EXPECT_TRUE(desktop::model::ShownMessageBoxes().empty());
    // Main's handlers log what they trap, so an empty log shows that no step failed quietly. On
    // failure the first line is printed.
    EXPECT_TRUE(logged.empty()) << (logged.empty() ? "" : text::ToUtf8(logged[0]));
}

// Error 429 means that a component cannot create an object. It is raised inside Load(), where
// Main's handler reports the cause and ends with status 1 instead of only logging.
TEST_F(Start, AHostedControlThatCannotBeMadeEndsTheProgramWithItsCause) {
    // No tray control in this machine: the form's design cannot make it.
    ASSERT_TRUE(win::registry::DeleteTree(win::registry::HKEY_CLASSES_ROOT,
                                          u"VL4TRAY.Vl4trayCtrl.1") == ERROR_SUCCESS);
    modMain::Main(program);
    EXPECT_EQ(program.exitStatus(), 1);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find(u"429"), std::u16string::npos) << text::ToUtf8(failures[0]);
}

// The first program stays alive and keeps its mutex while the second runs Main in the same
// process. The second must end with status 0 and leave the first untouched.
TEST_F(Start, ASecondCopyEndsAtOnceWithoutAWindowOrAMessage) {
    modMain::Main(program);
    Program second;
    modMain::Main(second);
    EXPECT_EQ(second.exitStatus(), 0);
    EXPECT_FALSE(second.mainForm());
    EXPECT_FALSE(second.state.modMain.ghAppMutex);
    EXPECT_TRUE(second.state.modMain.gstrDataFolder.empty()) << "it stops before the data folder";
    EXPECT_TRUE(desktop::model::ShownMessageBoxes().empty());
    EXPECT_FALSE(program.exitStatus()) << "the first goes on";
}

TEST_F(Start, AMutexThatCannotBeMadeEndsTheStartWithItsCause) {
    // Something else holds the mutex's name as an object the mutex cannot use.
    const auto name = win::NamedObjectFileName(win::NamedKind::Mutex, modMain::kAppMutexName);
    ASSERT_TRUE(name);
    const auto squatter = win::NamedMemory::Acquire({.fileName = *name,
                                                     .create = true,
                                                     .size = 1,
                                                     .minimumSize = 1,
                                                     .initialise = {},
                                                     .beforeUnmap = {}});
    ASSERT_TRUE(squatter);

    modMain::Main(program);
    EXPECT_EQ(program.exitStatus(), 1);
    EXPECT_FALSE(program.mainForm());
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find(u"QuillonVocaline_APPLICATION_MUTEX"), std::u16string::npos);
    // 6 is ERROR_INVALID_HANDLE, the code Windows gives when a name already belongs to another
    // kind of object.
    EXPECT_NE(failures[0].find(u"6"), std::u16string::npos) << "the system error";
}

// Shows that the mutex lives in a folder where another user cannot create its file. The child
// plays that user, since giving up root cannot be undone in the test's own process.
TEST_F(Start, AnotherUserCannotForestallTheMutexAndKeepTheProgramFromStarting) {
    if (::geteuid() != 0) GTEST_SKIP() << "acting as a second user needs root";
    const std::string file =
        win::NamedObjectFileName(win::NamedKind::Mutex, modMain::kAppMutexName).value();
    const std::string shared = "/dev/shm/" + file;  // a place open to every user
    const auto ours = win::NamedObjectFolder() / file;
    vl::testing::ChildProcess other([&] {
        // The group has to change first: once the user id is no longer root, setgid would be
        // refused.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) return 1;
        const win::UniqueFd squat(::open(shared.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
        const win::UniqueFd taken(::open(ours.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
        // 0 means that the child could create the file in the shared folder but not in the
        // program's own. 1 means that it could not change user, and 2 any other outcome.
        return squat && !taken ? 0 : 2;
    });
    EXPECT_EQ(other.Wait(), 0);
    // The child's file in the shared folder is still there, and the start must succeed in spite of
    // it.
    modMain::Main(program);
    ::unlink(shared.c_str());
    EXPECT_FALSE(program.exitStatus());
    EXPECT_TRUE(program.mainForm() && program.mainForm()->IsLoaded());
    EXPECT_TRUE(program.state.modMain.ghAppMutex);
}

// Setting blnUnload does nothing by itself; the housekeeping timer has to notice it. The test then
// follows the end through the form's unload to the closed mutex and status 0.
TEST_F(Start, BlnUnloadEndsTheProgramAtTheNextHousekeepingTick) {
    // The load's broadcast and the unload's waits pass at once.
    win::ScopedVirtualClock clock(win::VirtualTime::AutoAdvance);
    modMain::Main(program);
    program.state.frmMainAct.blnUnload = true;
    // Moving the clock by one period makes the tick due, and DoEvents then delivers it.
    clock->Advance(win::Millis(frmMainAct::kHousekeepingMs));
    win::DoEvents();
    EXPECT_FALSE(program.mainForm()->IsLoaded());
    EXPECT_FALSE(program.state.modMain.ghAppMutex) << "the unload closed the mutex";
    EXPECT_EQ(program.exitStatus(), 0);

    // Starting again in the same process works only if the unload gave the mutex's name up;
    // otherwise this copy would end with status 0.
    Program next;
    modMain::Main(next);
    EXPECT_FALSE(next.exitStatus()) << "a new copy starts";
}

}  // namespace
}  // namespace vl::app::testing
