// modMain: the start, the data folder and the single-instance mutex.
#include <memory>

#include "app/mainform/frmMainAct.h"
#include "app/shell/Debug.h"
#include "app/shell/ErrorHandling.h"
#include "app/shell/Program.h"
#include "app/shell/WindowsVersionDetect.h"
#include "app/shell/modMain.h"
#include "platform/base/text.h"
#include "platform/desktop/message_box.h"
#include "platform/win/files.h"
#include "platform/win/machine.h"

namespace vl::app::modMain {
namespace {

constexpr std::u16string_view kUnsupportedWindows =
    u"This version of Windows is not supported by Vocaline. Vocaline will now exit.";

// The error number goes in as decimal text, so a failure with code 6 reads "(system error 6)".
// Main hands the line to reportFailure just before it ends with status 1.
std::u16string MutexFailureLine(LSTATUS error) {
    return u"VLspeak4: the single-instance mutex \"" + std::u16string(kAppMutexName) +
           u"\" could not be created (system error " + text::FromUtf8(std::to_string(error)) +
           u"), so another copy could not be told apart; the program does not start.";
}

}  // namespace

// Runs the start in a fixed order: Windows version, mutex, data folder, FFPlay check, main form.
// An unsupported Windows and a second copy end with status 0; a mutex that cannot be made and a
// form that fails to load end with status 1. After End the body returns at once, since otherwise
// the next steps would still run.
void Main(Program& program) {
    auto& m = program.state.modMain;
    // True just while Load() runs, so that the handler can tell an error of the load, which ends
    // the program, from one raised earlier, which is logged.
    bool loading = false;
    vb::OnErrorGoTo(
        [&] {
            if (WindowsVersionDetect::GetWindowsVersion() < WindowsVersionDetect::kWindowsXP) {
                desktop::ShowMessageBox(kUnsupportedWindows, desktop::kOkOnly | desktop::kCritical,
                                        u"Vocaline");
                program.End(0);
                return;
            }
            LSTATUS error = ERROR_SUCCESS;
            // Comes before the data folder and the form, so a second copy leaves without having
            // created folders, a window or any state of its own.
            switch (CreateAppMutex(program, kAppMutexName, &error)) {
                case Instance::First:
                    break;
                case Instance::AnotherCopyRuns:
                    program.End(0);
                    return;
                case Instance::Failed:
                    if (program.reportFailure) program.reportFailure(MutexFailureLine(error));
                    program.End(1);
                    return;
            }
            m.gblnWindows8 = IsWindows8();
            SetDataFolder(program);
            m.gblnFocusDialogOnce = true;
            m.gvarFFPlay = com::Variant(FFPlayExists(program));
            // The form gets its Program before it is loaded, and the program gets the form before
            // Load() runs, so code called during the load can reach each from the other. The move
            // leaves `form` empty, which is why Load goes through mainForm().
            auto form = forms::New<frmMainAct>();
            form->SetProgram(program);
            program.SetMainForm(std::move(form));
            loading = true;
            program.mainForm()->Load();
            loading = false;
        },
        [&](const vb::ErrorInfo& error) {
            Debug::WriteLog(program, DescribeError(u"Main", error));
            // The load's first steps are not trapped: a neighbour that cannot be made there
            // leaves nothing running, so the program ends and says why.
            if (!loading) return;
            if (program.reportFailure)
                program.reportFailure(u"VLspeak4: the main form could not be loaded: " +
                                      DescribeError(u"Form_Load", error));
            program.End(1);
        });
}

// Matches 6.2 exactly: Windows 7 (6.1) and Windows 8.1 (6.3) both give false.
bool IsWindows8() {
    const auto version = win::GetVersionEx();
    return version.majorVersion == 6 && version.minorVersion == 2;
}

// Answers for CSIDL_APPDATA alone; any other folder number gives an empty path, which
// SetDataFolder treats as no folder.
std::u16string GetSpecialFolderPath(win::HWND /*owner*/, std::int32_t csidl) {
    if (csidl != CSIDL_APPDATA) return {};
    return win::Machine::SpecialFolderPath(win::SpecialFolder::AppData);
}

// Creates the missing levels of the data folder, then stores its path. The path is stored last, so
// gstrDataFolder keeps its former value when a level cannot be created; it is cleared when there
// is no application data folder at all.
void SetDataFolder(Program& program) {
    vb::OnErrorGoTo(
        [&] {
            const std::u16string appData = GetSpecialFolderPath(0, CSIDL_APPDATA);
            if (appData.empty() || !win::files::IsFolder(appData)) {
                program.state.modMain.gstrDataFolder.clear();
                return;
            }
            for (const auto level : kDataFolderLevels) {
                // Each level is joined to appData and not to the folder before it, so an entry has
                // to hold its whole path below appData, and parents have to come before their
                // children.
                const std::u16string folder = appData + std::u16string(level);
                if (win::files::IsFolder(folder)) continue;
                if (win::files::CreateFolder(folder) != ERROR_SUCCESS)
                    vb::Raise(vb::kPathFileAccessError);
            }
            program.state.modMain.gstrDataFolder = appData + std::u16string(kDataFolderLevels[2]);
        },
        [&](const vb::ErrorInfo& error) {
            Debug::WriteLog(program, DescribeError(u"SetDataFolder", error));
        });
}

// Sets the data folder itself, so it does not rely on an earlier call. A file that is missing,
// hidden or marked as system counts as absent, and so does a folder of that name.
bool FFPlayExists(Program& program) {
    SetDataFolder(program);
    const auto file = program.state.modMain.gstrDataFolder + u"\\FFPlay.dat";
    const auto attributes = win::files::GetAttributes(file);
    return attributes && !attributes->directory && !attributes->hidden && !attributes->system;
}

// `error` may be null. When given, it receives the creation error, ERROR_ALREADY_EXISTS for a
// second copy, or ERROR_SUCCESS for the first.
Instance CreateAppMutex(Program& program, std::u16string_view name, LSTATUS* error) {
    auto& held = program.state.modMain.ghAppMutex;
    auto mutex = win::NamedMutex::Create(name, /*initialOwner=*/true);
    if (error)
        *error = !mutex                    ? mutex.error()
                 : mutex->AlreadyExisted() ? ERROR_ALREADY_EXISTS
                                           : ERROR_SUCCESS;
    if (!mutex) return Instance::Failed;
    if (mutex->AlreadyExisted()) return Instance::AnotherCopyRuns;  // the handle closes here
    // The program's state must own the mutex for as long as the program runs: left in the local
    // variable it would close on return, and the next copy would take itself for the first.
    held = std::move(*mutex);
    return Instance::First;
}

// Gives the name up, so that a copy started afterwards can be the first again.
void CloseAppMutex(Program& program) {
    program.state.modMain.ghAppMutex.reset();
}

}  // namespace vl::app::modMain
