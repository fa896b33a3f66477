// The shell's "open": a program, a document or an address, with parameters and a working folder.
//
//   - What is opened is started for real, as the machine model says:
//       * a program ("*.exe", or an executable file) is started with the parameters as its
//         arguments, split as the platform splits a command line (blanks separate; double quotes
//         group; backslashes escape only before a quote); a program of this system is found
//         without its ".exe" beside where the Windows name points;
//       * an address ("http:", "https:", "mailto:", any scheme of two letters or more) goes to
//         the program that HKEY_CLASSES_ROOT "<scheme>\shell\open\command" names (only when
//         the "<scheme>" key has a "URL Protocol" value: other keys are classes, not schemes),
//         and a document to the one its class's "shell\open\command" names (the class is the
//         default value of the key of its extension): the command is split as above, its first
//         word is the program (found as a program above) and each "%1" (or "%L", "%l") in its
//         other words stands for the address or the document's name, put in once and never read
//         again, which comes last when no word names it;
//       * nothing registered for it (and a folder) answers SE_ERR_NOASSOC, and nothing starts.
//     Nothing is ever passed through a shell: programs are started directly with an argument
//     list. The working folder is the program's current folder. Nothing waits for the program.
//   - The operation is "open" or empty (the same); other verbs fail with SE_ERR_NOASSOC.
//   - Every call is recorded (model::ShellExecutions) with its result. A test may choose to have
//     calls recorded only (model::ShellMode::Record): each is then answered as it would be, but
//     nothing is started.
// The result is as the platform's: above 32 on success, else an error number.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/clock.h"
#include "platform/win/message_types.h"

namespace vl::win {

constexpr std::intptr_t SE_ERR_FNF = 2;           // the file does not exist
constexpr std::intptr_t SE_ERR_PNF = 3;           // the path or working folder does not exist
constexpr std::intptr_t SE_ERR_ACCESSDENIED = 5;  // not startable
constexpr std::intptr_t SE_ERR_NOASSOC = 31;      // nothing handles it (or the verb)
constexpr std::intptr_t kShellExecuteSucceeded = 42;

std::intptr_t ShellExecute(HWND owner, std::u16string_view operation, std::u16string_view file,
                           std::u16string_view parameters, std::u16string_view directory, int show);

// A program started with an argument vector (no command line to split, no shell), and its
// process: the handle ShellExecuteEx gives with "keep the process". The program is found as
// ShellExecute finds one ("X.exe" of this system is the built "X" beside where the name points;
// a relative name is taken from `directory`, which is also the program's working folder when not
// empty). Always started for real, and recorded like ShellExecute (parameters: the arguments
// quoted as the platform's command line would carry them).
class Process {
public:
    ~Process();
    Process(Process&&) noexcept;
    Process& operator=(Process&&) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const;
    bool Ended() const;
    // Its exit status once ended (-signal when a signal ended it).
    std::optional<int> ExitStatus() const;
    // Waits for its end while running the calling thread's messages (timers, posted and sent
    // work, window messages), as a wait with a message loop does; true when it ended, false when
    // the deadline passed first.
    bool WaitWithMessageLoop(Deadline deadline = std::nullopt);

    struct State;

private:
    friend std::optional<Process> StartProcess(HWND, std::u16string_view,
                                               const std::vector<std::u16string>&,
                                               std::u16string_view, std::intptr_t*);
    explicit Process(std::shared_ptr<State> state);
    std::shared_ptr<State> state_;
};

// nullopt with the platform's error number in `*error` when it cannot start.
std::optional<Process> StartProcess(HWND owner, std::u16string_view program,
                                    const std::vector<std::u16string>& arguments,
                                    std::u16string_view directory, std::intptr_t* error = nullptr);

// ShellExecuteEx with the process handle, then a wait for the process that dispatches the calling
// thread's messages meanwhile. True when the program was started and has ended; false when the
// start failed (`*result` gets the error number). In Record mode nothing is started, the call is
// recorded, and the program counts as one that ended at once.
bool ShellExecuteAndWait(HWND owner, std::u16string_view file, std::u16string_view parameters,
                         std::u16string_view directory, int show, std::intptr_t* result = nullptr);

// The platform's command-line splitting (CommandLineToArgvW's rules), for the parameters.
std::vector<std::u16string> SplitCommandLine(std::u16string_view line);
// One argument as a command line carries it, so that SplitCommandLine gives it back whole
// (quoted when it is empty or holds a blank, a tab or a double quote).
std::u16string QuotedForCommandLine(std::u16string_view argument);

namespace model {

// Start (the default) starts what is opened; Record, which tests choose, starts nothing.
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
// Forgets them, and records only from now on (Record) until a test asks for Start.
void ResetShellExecutions();

}  // namespace model

}  // namespace vl::win
