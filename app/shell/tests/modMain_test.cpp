// modMain's helpers: version codes, the data folder, FFPlay.dat, the single-instance mutex, the
// INI and registry readers, the start-with-Windows switch and the small conversions.
#include "app/shell/modMain.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/shell/ReadWriteINI.h"
#include "app/shell/WindowsVersionDetect.h"
#include "app/shell/tests/program_fixture.h"
#include "interfaces/HtmlctrlIE.h"
#include "platform/base/text.h"
#include "platform/com/dispatch_table.h"
#include "platform/com/object.h"
#include "platform/desktop/program.h"
#include "platform/win/files.h"
#include "platform/win/machine.h"
#include "platform/win/named_memory.h"
#include "platform/win/paths.h"
#include "platform/win/profile.h"
#include "platform/win/window.h"
#include "platform/win/window_input.h"

// The highlight control as the program sees it: a dispatch interface of its own.
struct _DHighlightStub : IDispatch {};
VL_DEFINE_IID(_DHighlightStub, "3D7A51C2-8E0B-4F6A-9C21-5B7D0E4A9F13");

namespace vl::app::testing {
namespace {

// Stands in for the hosted highlight control. The program calls it through its dispatch interface,
// and the call ends in a counter that the ResetHighlight test reads back.
class HighlightStub final : public com::Object<com::Dispinterface<_DHighlightStub, HighlightStub>> {
public:
    // The table is built on the first call and then shared by all stubs. It takes the dispatch ID
    // from HtmlctrlIE, so a caller that uses the control's own ID for unhighlight lands in the
    // stub's method.
    static const com::DispatchTable& DispatchTable() {
        static const com::DispatchTable table{com::DispatchMembers<HighlightStub>::Method(
            u"unhighlight", HtmlctrlIE::unhighlight, &HighlightStub::unhighlight)};
        return table;
    }
    HRESULT unhighlight() {
        ++unhighlighted;
        return S_OK;
    }
    int unhighlighted = 0;
};

namespace files = win::files;
namespace reg = win::registry;

// Callers append text that begins with a backslash, so they count on a path without one at its
// end.
std::u16string AppData() {
    return win::Machine::SpecialFolderPath(win::SpecialFolder::AppData);
}

// Code 7 is also the answer for whatever has no code of its own: 5.2 and 6.2 on platform 2, and a
// 9x version 5.0. The last row gives platform 3 the numbers of Windows XP (5.1) and still expects
// 7, so the platform has to be checked as well as the version.
TEST(WindowsVersionDetect, CodesFollowThePlatformAndVersion) {
    struct VersionCase {
        std::uint32_t platformId, major, minor;
        std::int16_t code;
        const char* system;
    } cases[] = {
        {1, 4, 0, 1, "Windows 95"},   {1, 4, 10, 2, "Windows 98"},
        {1, 4, 90, 3, "Windows Me"},  {2, 4, 0, 4, "Windows NT 4.0"},
        {2, 5, 0, 5, "Windows 2000"}, {2, 5, 1, 6, "Windows XP"},
        {2, 5, 2, 7, "Server 2003"},  {2, 6, 2, 7, "Windows 8 and later"},
        {1, 5, 0, 7, "unknown 9x"},   {3, 5, 1, 7, "another platform"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowsVersionDetect::VersionCode(c.platformId, c.major, c.minor), c.code)
            << c.system;
}

// The text holds only major and minor, yet the parsed result also carries a platform ID. All three
// go on to VersionCode, so a wrong platform would show here as a code other than XP's.
TEST(WindowsVersionDetect, ARunPicksItsVersionAsMajorDotMinor) {
    const auto xp = WindowsVersionDetect::ParseVersion("5.1");
    ASSERT_TRUE(xp);
    EXPECT_EQ(WindowsVersionDetect::VersionCode(xp->platformId, xp->majorVersion, xp->minorVersion),
              WindowsVersionDetect::kWindowsXP);
    // The accepted form is exactly two numbers around one dot. A missing side, a third part, a
    // comma, a sign or plain letters give no value at all, rather than a version that is partly
    // filled in.
    for (const char* wrong : {"", "5", "5.", ".1", "5.1.2600", "xp", "5,1", "-5.1"})
        EXPECT_FALSE(WindowsVersionDetect::ParseVersion(wrong)) << wrong;
    // This holds only while no version has been picked for the run. The 7 matches the table's row
    // for platform 2 with 6.2.
    EXPECT_EQ(WindowsVersionDetect::GetWindowsVersion(), 7) << "6.2 unless something is picked";
}

using DataFolder = ProgramTest;

TEST_F(DataFolder, MissingLevelsAreCreatedAndAnExistingOneIsLeftAlone) {
    modMain::SetDataFolder(program);
    const auto expected = AppData() + u"\\Quillon Systems\\Vocaline\\6.0";
    EXPECT_EQ(program.state.modMain.gstrDataFolder, expected);
    // Each level is a path relative to the application data folder with its own leading backslash,
    // so it is joined on directly. Checking them all shows that the parents were made too, not
    // just the string put together.
    for (const auto level : modMain::kDataFolderLevels)
        EXPECT_TRUE(files::IsFolder(AppData() + std::u16string(level)));

    // The file is the witness for the second call: had SetDataFolder removed or replaced the
    // existing folder, its content would be gone. The empty log then shows that finding the levels
    // already there does not count as an error.
    ASSERT_EQ(files::WriteAll(expected + u"\\settings.ini", "kept"), ERROR_SUCCESS);
    modMain::SetDataFolder(program);
    EXPECT_EQ(files::ReadAll(expected + u"\\settings.ini"), "kept");
    EXPECT_TRUE(logged.empty());
}

// A file takes the name of the second level, so the first level exists but the next cannot be
// made. The folder is preset to a marker text, which shows that the new path is stored only when
// all levels are in place.
TEST_F(DataFolder, ALevelThatCannotBeCreatedKeepsThePreviousFolder) {
    ASSERT_EQ(files::CreateFolder(AppData() + u"\\Quillon Systems"), ERROR_SUCCESS);
    ASSERT_EQ(files::WriteAll(AppData() + u"\\Quillon Systems\\Vocaline", "a file"), ERROR_SUCCESS);
    program.state.modMain.gstrDataFolder = u"before";
    modMain::SetDataFolder(program);
    EXPECT_EQ(program.state.modMain.gstrDataFolder, u"before");
    ASSERT_EQ(logged.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a "begins with"
    // check and leaves the rest of the logged line open. Error 75 is Visual Basic's path/file
    // access error.
    EXPECT_EQ(logged[0].rfind(u"SetDataFolder: error 75", 0), 0u) << text::ToUtf8(logged[0]);
}

TEST_F(DataFolder, OnlyANormalFFPlayFileCounts) {
    EXPECT_FALSE(modMain::FFPlayExists(program));
    const auto marker = program.state.modMain.gstrDataFolder + u"\\FFPlay.dat";
    ASSERT_EQ(files::CreateFolder(marker), ERROR_SUCCESS);
    EXPECT_FALSE(modMain::FFPlayExists(program)) << "a folder of that name";
    // The folder has to go first, since a file cannot be written under a name that a folder holds.
    ASSERT_EQ(files::RemoveFolder(marker), ERROR_SUCCESS);
    ASSERT_EQ(files::WriteAll(marker, ""), ERROR_SUCCESS);
    EXPECT_TRUE(modMain::FFPlayExists(program)) << "an empty file: only its presence counts";
    // The two flags are hidden and system, in that order. The next call passes false and true,
    // which clears hidden while it sets system, so each attribute is tried alone.
    ASSERT_EQ(files::SetHiddenSystem(marker, true, false), ERROR_SUCCESS);
    EXPECT_FALSE(modMain::FFPlayExists(program)) << "a hidden file";
    ASSERT_EQ(files::SetHiddenSystem(marker, false, true), ERROR_SUCCESS);
    EXPECT_FALSE(modMain::FFPlayExists(program)) << "a system file";
}

using AppMutex = ProgramTest;

// Two Program objects in one process play the two copies. A Windows mutex name lives until its
// last handle is closed, and opening an existing one yields a handle together with
// ERROR_ALREADY_EXISTS. The second copy must therefore give that handle up, or the name would
// outlive the first program.
TEST_F(AppMutex, TheFirstProgramHoldsItAndTheNextOneSeesIt) {
    EXPECT_EQ(modMain::CreateAppMutex(program, modMain::kAppMutexName), modMain::Instance::First);
    Program second;
    LSTATUS error = ERROR_SUCCESS;
    EXPECT_EQ(modMain::CreateAppMutex(second, modMain::kAppMutexName, &error),
              modMain::Instance::AnotherCopyRuns);
    EXPECT_EQ(error, ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(second.state.modMain.ghAppMutex) << "the second copy keeps no handle";

    modMain::CloseAppMutex(program);
    EXPECT_FALSE(program.state.modMain.ghAppMutex);
    // The same name counts as new again because the first program's handle was the last one. A
    // handle kept by the second copy would make this answer AnotherCopyRuns.
    EXPECT_EQ(modMain::CreateAppMutex(second, modMain::kAppMutexName), modMain::Instance::First);
}

// A mutex name may not be longer than MAX_PATH (260), so 300 characters make the creation itself
// fail. The result is kept apart from AnotherCopyRuns, and the cause comes back through the error
// argument.
TEST_F(AppMutex, AMutexThatCannotBeCreatedIsAFailureWithItsCause) {
    LSTATUS error = ERROR_SUCCESS;
    EXPECT_EQ(modMain::CreateAppMutex(program, std::u16string(300, u'x'), &error),
              modMain::Instance::Failed);
    EXPECT_EQ(error, ERROR_FILENAME_EXCED_RANGE);
    EXPECT_FALSE(program.state.modMain.ghAppMutex);
}

TEST(ReadIniValue, CutsLongValuesAndDefaultsMissingOnes) {
    const auto file = AppData() + u"\\test.ini";
    const std::string longValue(300, 'v');
    ASSERT_TRUE(win::profile::WriteString(file, "Texts", "Long", longValue));
    // The byte E9 alone is é in the Windows Western code page but is not valid UTF-8. Reading it
    // back as U+00E9 shows that the file's bytes are decoded with the ANSI code page.
    ASSERT_TRUE(win::profile::WriteString(file, "Texts", "Accented", "caf\xE9"));
    // Of the 300 characters written, the first 254 come back and the rest are dropped without an
    // error.
    EXPECT_EQ(ReadWriteINI::ReadIniValue(file, u"Texts", u"Long", u"X"), std::u16string(254, u'v'));
    EXPECT_EQ(ReadWriteINI::ReadIniValue(file, u"Texts", u"Accented", u"X"), u"caf\u00e9");
    EXPECT_EQ(ReadWriteINI::ReadIniValue(file, u"Texts", u"Missing", u"X"), u"X");
    EXPECT_EQ(ReadWriteINI::ReadIniValue(AppData() + u"\\none.ini", u"Texts", u"Long", u"X"), u"X");
}

// A number, a missing value and a missing key all read as the empty string, so a caller cannot
// tell these cases apart.
TEST(RegistryReaders, ReadStringValuesOnly) {
    const std::u16string key = u"Software\\OrvexVocaline";
    ASSERT_EQ(reg::WriteString(reg::HKEY_LOCAL_MACHINE, key, u"Path", u"C:\\Program Files\\V"),
              ERROR_SUCCESS);
    ASSERT_EQ(reg::WriteDword(reg::HKEY_LOCAL_MACHINE, key, u"Count", 3), ERROR_SUCCESS);
    EXPECT_EQ(modMain::ReadRegistryValue(reg::HKEY_LOCAL_MACHINE, key, u"Path"),
              u"C:\\Program Files\\V");
    EXPECT_EQ(modMain::ReadRegistryValue(reg::HKEY_LOCAL_MACHINE, key, u"Count"), u"");
    EXPECT_EQ(modMain::ReadRegistryValue(reg::HKEY_LOCAL_MACHINE, key, u"Missing"), u"");
    EXPECT_EQ(modMain::ReadRegistryValue(reg::HKEY_LOCAL_MACHINE, u"Software\\None", u"Path"), u"");
}

class AutoStart : public ProgramTest {
protected:
    // The data folder must be set before a test calls SetLocale, which writes lang.ini into it.
    void SetUp() override {
        RegisterSettings();
        modMain::SetDataFolder(program);
    }
    // An ASSERT inside a helper leaves only the helper: the failure is recorded, but the calling
    // test runs on.
    void SetLocale(const char* code) {
        ASSERT_TRUE(win::profile::WriteString(program.state.modMain.gstrDataFolder + u"\\lang.ini",
                                              "locale", "locale", code));
    }
    static void SetInstallation(std::u16string_view folder) {
        ASSERT_EQ(reg::WriteString(reg::HKEY_LOCAL_MACHINE, modMain::kInstallKey, u"Path", folder),
                  ERROR_SUCCESS);
    }
    // The optional keeps a missing value (nullopt) apart from one that holds an empty command.
    static std::optional<std::u16string> RunCommand() {
        return reg::ReadString(reg::HKEY_CURRENT_USER, modMain::kRunKey, modMain::kRunValue);
    }
    // The host file behind HKEY_CURRENT_USER. Making it read-only is how a test gets registry
    // writes to fail.
    static std::u16string HiveFile() {
        return win::FromHostPath(win::Machine::RegistryFolder() / "HKCU");
    }
};

// Without an installation folder the program folder's VLspeak4.exe is used, whatever the language.
// With one, "en" takes Vocaline.exe from it before Windows 8 and VLspeak4.exe from the program
// folder on Windows 8, while "sw" and "n" name their own program in the installation folder. The
// quotes matter because a command with blanks in its path would otherwise be split at the first
// one.
TEST_F(AutoStart, TheCommandNamesTheProgramForTheInstallation) {
    ScopedEnvironment programFolder("VOCALINE_PROGRAM_FOLDER", "/opt/My Programs/Vocaline");
    struct CommandCase {
        const char* locale;
        const char16_t* installation;
        bool windows8;
        const char16_t* command;
        const char* why;
    } cases[] = {
        {"en", u"", true, u"\"/opt/My Programs/Vocaline\\VLspeak4.exe\"",
         "a program folder with blanks gives one quoted command"},
        {"en", u"", false, u"\"/opt/My Programs/Vocaline\\VLspeak4.exe\"",
         "no installation folder: the program folder's program, not an empty command"},
        {"sw", u"", false, u"\"/opt/My Programs/Vocaline\\VLspeak4.exe\"",
         "no installation folder whatever the language"},
        {"en", u"C:\\Inst", false, u"\"C:\\Inst\\Vocaline.exe\"", "before Windows 8"},
        {"en", u"C:\\Inst", true, u"\"/opt/My Programs/Vocaline\\VLspeak4.exe\"", "Windows 8"},
        {"sw", u"C:\\Inst", true, u"\"C:\\Inst\\Kelvara.exe\"", "the language's own program"},
        {"n", u"C:\\Inst", false, u"\"C:\\Inst\\Kelvira.exe\"", "the other language's program"},
    };
    // Language, installation folder and Windows 8 flag are all set in each round, because the
    // values of the round before are still stored.
    for (const auto& c : cases) {
        SetLocale(c.locale);
        SetInstallation(c.installation);
        program.state.modMain.gblnWindows8 = c.windows8;
        EXPECT_TRUE(modMain::SetAutoStart(program, true)) << c.why;
        EXPECT_EQ(RunCommand(), c.command) << c.why;
    }
}

TEST_F(AutoStart, OffDeletesTheValueAndAMissingValueIsNoFailure) {
    EXPECT_TRUE(modMain::SetAutoStart(program, false)) << "neither the key nor the value exists";
    ASSERT_TRUE(modMain::SetAutoStart(program, true));
    ASSERT_TRUE(RunCommand());
    EXPECT_TRUE(modMain::SetAutoStart(program, false));
    EXPECT_FALSE(RunCommand());
    EXPECT_TRUE(modMain::SetAutoStart(program, false)) << "the key exists, the value does not";
}

TEST_F(AutoStart, AnUnwritableHiveIsReportedAsFailure) {
    ASSERT_TRUE(modMain::SetAutoStart(program, true));
    ASSERT_EQ(files::SetReadOnly(HiveFile(), true), ERROR_SUCCESS);
    EXPECT_FALSE(modMain::SetAutoStart(program, false)) << "the value cannot be deleted";
    // A failed delete leaves the old command in place, so the switch is still on.
    EXPECT_TRUE(RunCommand());
    // The hive is made writable for a moment so that the value can really be removed; the next
    // steps need a read-only hive without it.
    ASSERT_EQ(files::SetReadOnly(HiveFile(), false), ERROR_SUCCESS);
    ASSERT_TRUE(modMain::SetAutoStart(program, false));
    ASSERT_EQ(files::SetReadOnly(HiveFile(), true), ERROR_SUCCESS);
    EXPECT_FALSE(modMain::SetAutoStart(program, true)) << "the command cannot be written";
    // Succeeds on the read-only hive because a value that does not exist needs no write.
    EXPECT_TRUE(modMain::SetAutoStart(program, false)) << "nothing to delete";
    ASSERT_EQ(files::SetReadOnly(HiveFile(), false), ERROR_SUCCESS);
}

// A colour keeps red in its lowest byte, then green, then blue, while the text puts red first. So
// 0x00C08040 has red 40, green 80 and blue C0 and gives 4080C0. Each part takes two digits, which
// is why 1 becomes 010000.
TEST(ColourToHex, ReadsRedGreenBlue) {
    struct ColourCase {
        std::int32_t colour;
        const char16_t* hex;
    } cases[] =
        {
            {0, u"000000"},          {1, u"010000"},        {255, u"FF0000"},
            {65280, u"00FF00"},      {16776960, u"00FFFF"}, {0x00C08040, u"4080C0"},
            {0x12FFFFFF, u"FFFFFF"},  // only three bytes are read
        };
    for (const auto& c : cases)
        EXPECT_EQ(modMain::ColourToHex(c.colour), c.hex) << c.colour;
}

using Messages = ProgramTest;

// Trimming serves the question only: three blanks count as no message, and " x " counts as one and
// keeps its blanks.
TEST_F(Messages, HasMessageLooksAtTheTrimmedText) {
    struct MessageCase {
        const char16_t* text;
        bool has;
    } cases[] = {{u"", false}, {u"   ", false}, {u" x ", true}, {u"Error", true}};
    for (const auto& c : cases) {
        program.state.modMain.gstrMessage = c.text;
        EXPECT_EQ(modMain::HasMessage(program), c.has) << text::ToUtf8(c.text);
        EXPECT_EQ(program.state.modMain.gstrMessage, c.text) << "the text itself stays";
    }
}

TEST(ForceForeground, BringsTheWindowInFrontOfAnotherProgram) {
    desktop::model::Program other(u"other.exe");
    const auto front = other.CreateWindow({.className = u"OtherWindow",
                                           .title = u"Other",
                                           .style = win::WS_VISIBLE | win::WS_OVERLAPPEDWINDOW,
                                           .rect = {0, 0, 200, 200}});
    ASSERT_TRUE(win::model::ActivateWindow(front));
    ASSERT_TRUE(win::RegisterClass({.name = u"VLForceTest"}));
    const auto own = win::CreateWindow({.className = u"VLForceTest",
                                        .style = win::WS_VISIBLE | win::WS_OVERLAPPEDWINDOW,
                                        .rect = {10, 10, 100, 100}});
    // Guards the test's starting point: if the new window were already in front, the checks below
    // would pass without ForceForeground doing anything.
    ASSERT_NE(win::GetForegroundWindow(), own);
    EXPECT_TRUE(modMain::ForceForeground(own));
    EXPECT_EQ(win::GetForegroundWindow(), own);
    EXPECT_EQ(win::GetFocus(), own);
    EXPECT_TRUE(modMain::ForceForeground(own)) << "already in front";
    win::DestroyWindow(own);
}

TEST_F(Messages, ResetHighlightTakesTheHighlightOffAndPutsTheCursorsBack) {
    modMain::ResetHighlight(program);  // no control hosted yet: nothing to call
    const auto control = com::Make<HighlightStub>();
    program.state.frmMainAct.HtmlctrlIE = control.get();
    // A value other than 0, so that the reset can be seen.
    program.state.modHook.gintCursorSet = 2;
    modMain::ResetHighlight(program);
    EXPECT_EQ(control->unhighlighted, 1);
    EXPECT_EQ(program.state.modHook.gintCursorSet, 0);
}

// The handle comes back unchanged, be it 0 or a number for which this test has created no window.
TEST(GetOwnWindow, AnswersTheWindowItIsGiven) {
    EXPECT_EQ(modMain::GetOwnWindow(0x20010), 0x20010u);
    EXPECT_EQ(modMain::GetOwnWindow(0), 0u);
}

}  // namespace
}  // namespace vl::app::testing
