// The shell's "open": a program, a document, a folder or an address, with parameters and a
// working folder.
//
//   - Every call is recorded (model::ShellExecutions) with its result; by default nothing is
//     started, so tests see what the system asked for. With model::SetShellExecuteMode(Start)
//     (the run scenario) things are started for real:
//       * an address ("http:", "https:", "mailto:", any scheme of two letters or more) goes to
//         the user's handler through xdg-open;
//       * a program ("*.exe", or an executable file) is started with the parameters as its
//         arguments, split as the platform splits a command line (blanks separate; double quotes
//         group; backslashes escape only before a quote); a program of this system is found
//         without its ".exe" beside where the Windows name points;
//       * another file or a folder goes to xdg-open by its absolute path (never read as an
//         option).
//     Nothing is ever passed through a shell: programs are started directly with an argument
//     list. The working folder is the program's current folder. Nothing waits for the program.
//   - The operation is "open" or empty (the same); other verbs fail with SE_ERR_NOASSOC.
// The result is as the platform's: above 32 on success, else an error number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/message_types.h"

namespace vl::win {

constexpr std::intptr_t SE_ERR_FNF = 2;           // the file does not exist
constexpr std::intptr_t SE_ERR_PNF = 3;           // the path or working folder does not exist
constexpr std::intptr_t SE_ERR_ACCESSDENIED = 5;  // not startable
constexpr std::intptr_t SE_ERR_NOASSOC = 31;      // nothing handles it (or the verb)
constexpr std::intptr_t kShellExecuteSucceeded = 42;

std::intptr_t ShellExecute(HWND owner, std::u16string_view operation, std::u16string_view file,
                           std::u16string_view parameters, std::u16string_view directory, int show);

// ShellExecuteEx with the process handle, then a wait for the process that dispatches the calling
// thread's messages meanwhile. True when the program was started and has ended; false when the
// start failed (`*result` gets the error number). In Record mode nothing is started, the call is
// recorded, and the program counts as one that ended at once.
bool ShellExecuteAndWait(HWND owner, std::u16string_view file, std::u16string_view parameters,
                         std::u16string_view directory, int show, std::intptr_t* result = nullptr);

// The platform's command-line splitting (CommandLineToArgvW's rules), for the parameters.
std::vector<std::u16string> SplitCommandLine(std::u16string_view line);

namespace model {

enum class ShellMode { Record, Start };
void SetShellExecuteMode(ShellMode mode);

struct ShellExecution {
    HWND owner = 0;
    std::u16string operation, file, parameters, directory;
    int show = 0;
    std::intptr_t result = 0;
    bool started = false;  // a process was started (Start mode)
};
std::vector<ShellExecution> ShellExecutions();
void ResetShellExecutions();  // forgets them and goes back to Record

}  // namespace model

}  // namespace vl::win
