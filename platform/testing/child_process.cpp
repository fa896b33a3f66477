/*
 * Runs test code in child processes and reports how they ended. A child is either a plain fork
 * that runs a function, or a fork that executes the same program again with an option naming a
 * registered entry, which RunChildEntryIfAsked finds and runs in place of the tests. The parent
 * polls for the child's end and keeps the status, since the kernel hands it out only once.
 * PipeSignal carries single bytes from one process to the other.
 */
#include "platform/testing/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

extern char** environ;

namespace vl::testing {
namespace {

constexpr std::string_view kEntryOption = "--vl-child-entry=";

// Built on first use, so registrations made during static initialisation of other source files
// find the map ready in whatever order they run.
std::map<std::string, ChildEntry>& Entries() {
    static std::map<std::string, ChildEntry> entries;
    return entries;
}

}  // namespace

// A name already taken keeps its first entry, and the result is false.
bool RegisterChildEntry(const char* name, ChildEntry entry) {
    return Entries().emplace(name, entry).second;
}

void RunChildEntryIfAsked(int argc, char** argv) {
    if (argc < 2 || !std::string_view(argv[1]).starts_with(kEntryOption)) return;
    const auto found = Entries().find(std::string(argv[1] + kEntryOption.size()));
    if (found == Entries().end()) std::exit(127);
    std::exit(found->second(std::vector<std::string>(argv + 2, argv + argc)));
}

ChildProcess::ChildProcess(std::function<int()> body) {
    // Output still buffered would be copied into the child, where a flush could print it a second
    // time.
    std::fflush(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        int code = 99;
        try {
            code = body();
        } catch (...) {
            code = 98;
        }
        // Skips the exit handlers and static destructors inherited from the parent; it flushes no
        // stdio either, so `body` must flush what it prints.
        _exit(code);
    }
}

ChildProcess::ChildProcess(const FreshRun& run) {
    // Everything the child needs is made before the fork: between the fork and the exec the
    // child may only make system calls.
    std::error_code error;
    const std::string program = std::filesystem::read_symlink("/proc/self/exe", error).string();
    if (error) return;
    std::vector<std::string> arguments{program, std::string(kEntryOption) + run.entry};
    arguments.insert(arguments.end(), run.arguments.begin(), run.arguments.end());
    // These pointers lead into the strings of `arguments`, which must not change from here on.
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::fflush(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        ::execve(program.c_str(), argv.data(), environ);
        // Reached only when execve fails.
        _exit(126);
    }
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0 && !reaped_) {
        Kill();
        Wait();
    }
}

int ChildProcess::Wait(int timeoutMs) {
    if (reaped_) return status_;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int st = 0;
        const pid_t r = waitpid(pid_, &st, WNOHANG);
        if (r == pid_) {
            reaped_ = true;
            // An exit with 3 gives 3, a SIGKILL gives -9; the -1000 of a timeout is outside both
            // ranges.
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -WTERMSIG(st);
            return status_;
        }
        if (std::chrono::steady_clock::now() > until) return -1000;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool ChildProcess::WaitUntilBlocked(int timeoutMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const std::string statFile = "/proc/" + std::to_string(pid_) + "/stat";
    for (;;) {
        std::ifstream in(statFile);
        std::stringstream content;
        content << in.rdbuf();
        // "pid (command) state ...": the command may hold blanks and parentheses.
        const std::string stat = content.str();
        // In "42 (a) b) S 1" the last parenthesis is the one that ends the command, and the state
        // stands two characters after it.
        const auto close = stat.rfind(')');
        if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'S')
            return true;
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void ChildProcess::Kill() {
    // Once reaped, the pid may belong to another process.
    if (pid_ > 0 && !reaped_) ::kill(pid_, SIGKILL);
}

PipeSignal::PipeSignal() {
    int fds[2];
    if (pipe(fds) != 0) return;
    read_.reset(fds[0]);
    write_.reset(fds[1]);
    ::fcntl(write_.get(), F_SETFD, FD_CLOEXEC);
}

void PipeSignal::Notify(char value) {
    [[maybe_unused]] auto n = ::write(write_.get(), &value, 1);
}

int PipeSignal::WaitFor(int timeoutMs) {
    return WaitOn(ReadingEnd(), timeoutMs);
}

std::string PipeSignal::ReadingEnd() const {
    return std::to_string(read_.get());
}

int PipeSignal::WaitOn(const std::string& readingEnd, int timeoutMs) {
    const int fd = std::atoi(readingEnd.c_str());
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return -1;
    char c;
    // A closed pipe ends the poll too, and the read then gives 0 bytes, hence -1. That happens
    // only when every copy of the writing end is closed, a forked child's own among them.
    return ::read(fd, &c, 1) == 1 ? c : -1;
}

}  // namespace vl::testing
