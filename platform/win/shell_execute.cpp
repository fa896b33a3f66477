#include "platform/win/shell_execute.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <variant>

#include "platform/base/text.h"
#include "platform/win/message_queue.h"
#include "platform/win/paths.h"
#include "platform/win/registry.h"

extern char** environ;

namespace fs = std::filesystem;

namespace vl::win {
namespace {

struct ShellLog {
    std::mutex mutex;
    model::ShellMode mode = model::ShellMode::Start;
    std::vector<model::ShellExecution> executions;
};

ShellLog& ShellLogOf() {
    static ShellLog* log = new ShellLog;  // threads may outlive static destruction
    return *log;
}

// "http:...", "mailto:...": a scheme of two characters or more (one letter is a drive).
bool IsAddress(std::u16string_view file) {
    const auto colon = file.find(u':');
    if (colon == std::u16string_view::npos || colon < 2) return false;
    auto letter = [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    if (!letter(file[0])) return false;
    for (const char16_t c : file.substr(0, colon))
        if (!letter(c) && !(c >= u'0' && c <= u'9') && c != u'+' && c != u'-' && c != u'.')
            return false;
    return true;
}

bool EndsWithExe(std::u16string_view file) {
    return file.size() > 4 && text::EqualsNoCase(file.substr(file.size() - 4), u".exe");
}

struct ShellTarget {
    enum class Kind { Address, Program, Document, Folder } kind = Kind::Document;
    std::string path;     // the host path (a program's), else the address in UTF-8
    std::u16string name;  // the address, or the document's full name as the system gives it
};

bool IsExecutableFile(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
}

// What `file` is, or the error number.
std::variant<ShellTarget, std::intptr_t> Classify(std::u16string_view file,
                                                  std::u16string_view directory) {
    if (file.empty()) return SE_ERR_FNF;
    if (IsAddress(file))
        return ShellTarget{ShellTarget::Kind::Address, text::ToUtf8(file), std::u16string(file)};
    std::u16string name(file);
    const bool relative = !(file.starts_with(u"\\") || file.starts_with(u"/") ||
                            (file.size() >= 2 && file[1] == u':'));
    if (relative && !directory.empty()) name = JoinPath(directory, file);
    const fs::path host = ToHostPath(name);
    std::error_code ec;
    if (EndsWithExe(name)) {
        const fs::path built = ToHostPath(name.substr(0, name.size() - 4));
        for (const auto& candidate : {built, host})
            if (fs::exists(candidate, ec))
                return IsExecutableFile(candidate)
                           ? std::variant<ShellTarget, std::intptr_t>(
                                 ShellTarget{ShellTarget::Kind::Program, candidate.string(), name})
                           : SE_ERR_ACCESSDENIED;
    }
    if (!fs::exists(host, ec)) return fs::exists(host.parent_path(), ec) ? SE_ERR_FNF : SE_ERR_PNF;
    if (fs::is_directory(host, ec)) return ShellTarget{ShellTarget::Kind::Folder, {}, name};
    if (IsExecutableFile(host)) return ShellTarget{ShellTarget::Kind::Program, host.string(), name};
    // A document's handler gets its full name, so that a name such as "-x" is never an option.
    const bool absolute =
        name.starts_with(u"\\") || name.starts_with(u"/") || (name.size() >= 2 && name[1] == u':');
    return ShellTarget{
        ShellTarget::Kind::Document, {}, absolute ? name : FromHostPath(fs::absolute(host, ec))};
}

// The open command registered for an address's scheme, or for a document's class (its
// extension's default value names the class); nullopt when none is.
std::optional<std::u16string> OpenCommand(const ShellTarget& target) {
    using namespace registry;
    std::u16string key;
    if (target.kind == ShellTarget::Kind::Address) {
        key = target.name.substr(0, target.name.find(u':'));
        // Only a key marked as a scheme opens addresses: any other key of the root (a document
        // class such as "txtfile") would otherwise make "txtfile:..." start its program.
        const Key scheme = Key::Open(HKEY_CLASSES_ROOT, key);
        Value marker;
        if (!scheme || QueryValue(scheme.handle(), u"URL Protocol", marker) != ERROR_SUCCESS)
            return std::nullopt;
    } else {
        const auto dot = target.name.find_last_of(u'.');
        const auto slash = target.name.find_last_of(u"\\/");
        if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash))
            return std::nullopt;
        const auto documentClass = ReadString(HKEY_CLASSES_ROOT, target.name.substr(dot), u"");
        if (!documentClass || documentClass->empty()) return std::nullopt;
        key = *documentClass;
    }
    auto command = ReadString(HKEY_CLASSES_ROOT, key + u"\\shell\\open\\command", u"");
    if (!command || command->empty()) return std::nullopt;
    return command;
}

// The command's word with each "%1", "%L" and "%l" replaced by `target`, in one pass: what is put
// in is never looked at again, so an address that holds "%L" reaches the program as it is.
std::u16string PutInPlaceholders(std::u16string_view word, std::u16string_view target,
                                 bool& named) {
    std::u16string out;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char16_t next = i + 1 < word.size() ? word[i + 1] : u'\0';
        if (word[i] == u'%' && (next == u'1' || next == u'L' || next == u'l')) {
            out += target;
            named = true;
            ++i;
        } else {
            out += word[i];
        }
    }
    return out;
}

// What is started for a target: the program's path and its arguments, or the error number. An
// address or a document goes to the program its open command names, with "%1" (or "%L") in the
// command's arguments standing for it, or after them when no argument names it.
std::variant<std::vector<std::string>, std::intptr_t> LaunchFor(const ShellTarget& target,
                                                                std::u16string_view parameters) {
    if (target.kind == ShellTarget::Kind::Folder) return SE_ERR_NOASSOC;
    if (target.kind == ShellTarget::Kind::Program) {
        std::vector<std::string> args{target.path};
        for (const auto& p : SplitCommandLine(parameters))
            args.push_back(text::ToUtf8(p));
        return args;
    }
    const auto command = OpenCommand(target);
    if (!command) return SE_ERR_NOASSOC;
    auto words = SplitCommandLine(*command);
    if (words.empty()) return SE_ERR_NOASSOC;
    const auto handler = Classify(words[0], u"");
    if (const auto* error = std::get_if<std::intptr_t>(&handler)) return *error;
    if (std::get<ShellTarget>(handler).kind != ShellTarget::Kind::Program) return SE_ERR_NOASSOC;
    std::vector<std::string> args{std::get<ShellTarget>(handler).path};
    bool named = false;
    for (std::size_t i = 1; i < words.size(); ++i)
        args.push_back(text::ToUtf8(PutInPlaceholders(words[i], target.name, named)));
    if (!named) args.push_back(text::ToUtf8(target.name));
    return args;
}

// Starts args[0] with the arguments in `folder`, without a shell; 0 or the errno. The program
// gets standard input, output and error and no other descriptor: ours are close-on-exec, and the
// ones that libraries open without it (libcurl's wake-up pair) are closed in the child too.
int SpawnProgram(const std::vector<std::string>& args, const std::optional<fs::path>& folder,
                 pid_t& pid) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (folder) posix_spawn_file_actions_addchdir_np(&actions, folder->c_str());
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc;
}

// Starts a process without a shell. The error number on failure. It is reaped when it ends, by
// `reaper` when given (which gets its exit), else by a thread of its own.
using Reaper = std::function<void(pid_t)>;
std::intptr_t Spawn(const std::vector<std::string>& args, const std::optional<fs::path>& folder,
                    const Reaper& reaper = nullptr) {
    pid_t pid = 0;
    if (const int rc = SpawnProgram(args, folder, pid); rc != 0)
        return rc == ENOENT ? SE_ERR_FNF : SE_ERR_ACCESSDENIED;
    if (reaper)
        reaper(pid);
    else
        std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
    return kShellExecuteSucceeded;
}

}  // namespace

std::vector<std::u16string> SplitCommandLine(std::u16string_view line) {
    std::vector<std::u16string> args;
    std::size_t i = 0;
    for (;;) {
        while (i < line.size() && (line[i] == u' ' || line[i] == u'\t'))
            ++i;
        if (i >= line.size()) return args;
        std::u16string arg;
        bool quoted = false;
        while (i < line.size() && (quoted || (line[i] != u' ' && line[i] != u'\t'))) {
            if (line[i] == u'\\') {
                std::size_t slashes = 0;
                while (i < line.size() && line[i] == u'\\') {
                    ++slashes;
                    ++i;
                }
                if (i < line.size() && line[i] == u'"') {
                    arg.append(slashes / 2, u'\\');
                    if (slashes % 2) {
                        arg += u'"';
                        ++i;
                    }
                } else {
                    arg.append(slashes, u'\\');
                }
            } else if (line[i] == u'"') {
                if (quoted && i + 1 < line.size() && line[i + 1] == u'"') {
                    arg += u'"';  // "" inside quotes is a quote
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                arg += line[i++];
            }
        }
        args.push_back(std::move(arg));
    }
}

namespace {

std::intptr_t Execute(HWND owner, std::u16string_view operation, std::u16string_view file,
                      std::u16string_view parameters, std::u16string_view directory, int show,
                      const Reaper& reaper) {
    model::ShellExecution record{owner,
                                 std::u16string(operation),
                                 std::u16string(file),
                                 std::u16string(parameters),
                                 std::u16string(directory),
                                 show};
    model::ShellMode mode;
    {
        auto& log = ShellLogOf();
        std::lock_guard lock(log.mutex);
        mode = log.mode;
    }
    std::optional<fs::path> folder;
    std::error_code ec;
    if (!operation.empty() && !text::EqualsNoCase(operation, u"open")) {
        record.result = SE_ERR_NOASSOC;
    } else if (!directory.empty() && !fs::is_directory(folder.emplace(ToHostPath(directory)), ec)) {
        record.result = SE_ERR_PNF;
    } else {
        const auto target = Classify(file, directory);
        const auto launch = std::holds_alternative<ShellTarget>(target)
                                ? LaunchFor(std::get<ShellTarget>(target), parameters)
                                : std::variant<std::vector<std::string>, std::intptr_t>(
                                      std::get<std::intptr_t>(target));
        if (const auto* error = std::get_if<std::intptr_t>(&launch)) {
            record.result = *error;
        } else if (mode == model::ShellMode::Start) {
            record.result = Spawn(std::get<std::vector<std::string>>(launch), folder, reaper);
            record.started = record.result > 32;
        } else {
            record.result = kShellExecuteSucceeded;
        }
    }
    auto& log = ShellLogOf();
    std::lock_guard lock(log.mutex);
    log.executions.push_back(record);
    return record.result;
}

}  // namespace

std::intptr_t ShellExecute(HWND owner, std::u16string_view operation, std::u16string_view file,
                           std::u16string_view parameters, std::u16string_view directory,
                           int show) {
    return Execute(owner, operation, file, parameters, directory, show, nullptr);
}

bool ShellExecuteAndWait(HWND owner, std::u16string_view file, std::u16string_view parameters,
                         std::u16string_view directory, int show, std::intptr_t* result) {
    EnsureMessageQueue();
    // The reaper thread marks the end and wakes the waiting thread with an empty closure; it is
    // joined before the call returns, so it never outlives the wait.
    auto ended = std::make_shared<std::atomic<bool>>(false);
    std::jthread reaper;
    const ThreadId waiter = CurrentThreadId();
    const std::intptr_t code =
        Execute(owner, u"open", file, parameters, directory, show, [&](pid_t pid) {
            reaper = std::jthread([pid, ended, waiter] {
                ::waitpid(pid, nullptr, 0);
                ended->store(true);
                PostClosure(waiter, [] {});
            });
        });
    const bool started = reaper.joinable();
    if (result) *result = code;
    if (code <= 32) return false;
    if (!started) return true;  // recorded only
    PumpUntil([&] { return ended->load(); }, std::nullopt);
    return ended->load();
}

void model::SetShellExecuteMode(ShellMode mode) {
    auto& log = ShellLogOf();
    std::lock_guard lock(log.mutex);
    log.mode = mode;
}

std::vector<model::ShellExecution> model::ShellExecutions() {
    auto& log = ShellLogOf();
    std::lock_guard lock(log.mutex);
    return log.executions;
}

void model::ResetShellExecutions() {
    auto& log = ShellLogOf();
    std::lock_guard lock(log.mutex);
    log.executions.clear();
    log.mode = ShellMode::Record;
}

struct Process::State {
    std::mutex mutex;
    pid_t pid = -1;
    std::optional<int> status;
    std::vector<ThreadId> waiters;  // threads pumping in WaitWithMessageLoop
};

Process::Process(std::shared_ptr<State> state) : state_(std::move(state)) {}
Process::~Process() = default;
Process::Process(Process&&) noexcept = default;
Process& Process::operator=(Process&&) noexcept = default;

pid_t Process::pid() const {
    return state_->pid;
}

bool Process::Ended() const {
    return ExitStatus().has_value();
}

std::optional<int> Process::ExitStatus() const {
    std::lock_guard lock(state_->mutex);
    return state_->status;
}

bool Process::WaitWithMessageLoop(Deadline deadline) {
    const ThreadId self = CurrentThreadId();
    EnsureMessageQueue();
    {
        std::lock_guard lock(state_->mutex);
        if (state_->status) return true;
        state_->waiters.push_back(self);
    }
    const bool ended = PumpUntil([this] { return Ended(); }, deadline);
    std::lock_guard lock(state_->mutex);
    std::erase(state_->waiters, self);
    return ended;
}

std::u16string QuotedForCommandLine(std::u16string_view argument) {
    if (!argument.empty() && argument.find_first_of(u" \t\"") == std::u16string_view::npos)
        return std::u16string(argument);
    std::u16string out = u"\"";
    std::size_t slashes = 0;
    for (const char16_t c : argument) {
        if (c == u'\\') {
            ++slashes;
        } else {
            if (c == u'"') out.append(slashes + 1, u'\\');
            slashes = 0;
        }
        out += c;
    }
    out.append(slashes, u'\\');
    return out + u"\"";
}

std::optional<Process> StartProcess(HWND owner, std::u16string_view program,
                                    const std::vector<std::u16string>& arguments,
                                    std::u16string_view directory, std::intptr_t* error) {
    model::ShellExecution record{
        owner, u"open", std::u16string(program), {}, std::u16string(directory), 1};
    for (const auto& a : arguments)
        record.parameters += (record.parameters.empty() ? u"" : u" ") + QuotedForCommandLine(a);
    std::optional<Process> process;
    std::optional<fs::path> folder;
    std::error_code ec;
    if (!directory.empty() && !fs::is_directory(folder.emplace(ToHostPath(directory)), ec)) {
        record.result = SE_ERR_PNF;
    } else {
        const auto target = Classify(program, directory);
        if (const auto* e = std::get_if<std::intptr_t>(&target)) {
            record.result = *e;
        } else if (std::get<ShellTarget>(target).kind != ShellTarget::Kind::Program) {
            record.result = SE_ERR_NOASSOC;
        } else {
            std::vector<std::string> args{std::get<ShellTarget>(target).path};
            for (const auto& a : arguments)
                args.push_back(text::ToUtf8(a));
            pid_t pid = 0;
            if (const int rc = SpawnProgram(args, folder, pid); rc != 0) {
                record.result = rc == ENOENT ? SE_ERR_FNF : SE_ERR_ACCESSDENIED;
            } else {
                auto state = std::make_shared<Process::State>();
                state->pid = pid;
                // The reaper records the end and wakes every thread that pumps while waiting.
                std::thread([state] {
                    int status = 0;
                    while (::waitpid(state->pid, &status, 0) < 0 && errno == EINTR) {
                    }
                    std::vector<ThreadId> waiters;
                    {
                        std::lock_guard lock(state->mutex);
                        state->status =
                            WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
                        waiters = state->waiters;
                    }
                    for (const ThreadId t : waiters)
                        PostClosure(t, [] {});
                }).detach();
                process.emplace(Process(std::move(state)));
                record.result = kShellExecuteSucceeded;
                record.started = true;
            }
        }
    }
    if (error) *error = record.result;
    auto& log = ShellLogOf();
    std::lock_guard lock(log.mutex);
    log.executions.push_back(record);
    return process;
}

}  // namespace vl::win
