/*
 * Starts a program with its standard input and output on pipes and gathers its output only while a
 * caller waits in ReadUntil; no thread reads in the background. Bytes stay in pending_ until a
 * newline completes them, then move to lines_, which the line searches and Count look through.
 * Wait, Quit and Kill share reaped_ and status_: once the process has been collected, later calls
 * return the stored result instead of touching a pid that may belong to another process.
 */
#include "platform/testing/program_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>
#include <utility>

namespace vl::testing {

ProgramProcess::ProgramProcess(const std::string& program,
                               const std::vector<std::string>& arguments) {
    // A line sent to a program that has already ended is lost, and must not end the test.
    static const bool sigpipeIgnored = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
    (void)sigpipeIgnored;
    int in[2], out[2];
    // Close-on-exec keeps the pipe ends out of the program: were it to hold a copy of toChild, it
    // would never see its input end. If a pipe fails, pid_ stays -1 and the waits answer -1.
    if (pipe2(in, O_CLOEXEC) != 0) return;
    win::UniqueFd childIn(in[0]), toChild(in[1]);
    if (pipe2(out, O_CLOEXEC) != 0) return;
    win::UniqueFd fromChild(out[0]), childOut(out[1]);
    // Built before the fork because allocating is not async-signal-safe.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::fflush(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        // Only async-signal-safe calls between fork and exec.
        dup2(childIn.get(), STDIN_FILENO);
        // The copies dup2 makes lack close-on-exec, so they survive execv while the originals
        // close.
        dup2(childOut.get(), STDOUT_FILENO);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails; Wait then reports 127. _exit keeps the child from running
        // the test's exit handlers.
        _exit(127);
    }
    toChild_ = std::move(toChild);
    fromChild_ = std::move(fromChild);
}  // the child's ends close here

// The source is left with pid -1, so its destructor neither quits nor kills the process that
// moved.
ProgramProcess::ProgramProcess(ProgramProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      toChild_(std::move(other.toChild_)),
      fromChild_(std::move(other.fromChild_)),
      reaped_(other.reaped_),
      status_(other.status_),
      pending_(std::move(other.pending_)),
      lines_(std::move(other.lines_)) {}

ProgramProcess::~ProgramProcess() {
    // A program that ignores "quit" holds the destructor for Wait's default 10 s before it is
    // killed.
    if (pid_ > 0 && !reaped_ && Quit() == -1000) Kill();
}

void ProgramProcess::Send(const std::string& line) {
    const std::string text = line + "\n";
    if (toChild_) (void)!write(toChild_.get(), text.data(), text.size());
}

bool ProgramProcess::ReadUntil(const std::function<bool(const std::vector<std::string>&)>& done,
                               int timeoutMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Tested before any reading, so a line collected by an earlier call satisfies the wait at
    // once; ClearLines makes it look for a new one.
    while (!done(lines_)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              until - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0 || !fromChild_) return false;
        pollfd p{fromChild_.get(), POLLIN, 0};
        // A time-out or an interrupted poll goes back to the loop's head, which tests the
        // condition and the deadline again.
        if (poll(&p, 1, int(left)) <= 0) continue;
        char buffer[4096];
        const ssize_t n = read(fromChild_.get(), buffer, sizeof buffer);
        if (n <= 0) return done(lines_);  // it ended
        pending_.append(buffer, std::size_t(n));
        // One read may bring several lines or part of one: after "rea", then "dy", newline, "ok",
        // newline, the lines are "ready" and "ok".
        for (std::size_t end; (end = pending_.find('\n')) != std::string::npos;) {
            lines_.push_back(pending_.substr(0, end));
            pending_.erase(0, end + 1);
        }
    }
    return true;
}

bool ProgramProcess::WaitForLine(const std::string& line, int timeoutMs) {
    return ReadUntil(
        [&](const std::vector<std::string>& lines) {
            return std::find(lines.begin(), lines.end(), line) != lines.end();
        },
        timeoutMs);
}

std::string ProgramProcess::WaitForLineStartingWith(const std::string& prefix, int timeoutMs) {
    const auto find = [&](const std::vector<std::string>& lines) {
        return std::find_if(lines.begin(), lines.end(),
                            [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    };
    ReadUntil([&](const std::vector<std::string>& lines) { return find(lines) != lines.end(); },
              timeoutMs);
    // Searched afresh, since an iterator kept from the wait would not survive the growth of
    // lines_.
    const auto it = find(lines_);
    return it == lines_.end() ? "" : *it;
}

int ProgramProcess::Count(const std::string& line) const {
    return int(std::count(lines_.begin(), lines_.end(), line));
}

void ProgramProcess::Kill() {
    if (pid_ <= 0 || reaped_) return;
    ::kill(pid_, SIGKILL);
    int st = 0;
    // Needs no time-out, as SIGKILL cannot be caught or ignored.
    waitpid(pid_, &st, 0);
    reaped_ = true;
    status_ = -SIGKILL;
}

void ProgramProcess::CloseInput() {
    toChild_.reset();
}

int ProgramProcess::Quit() {
    if (pid_ <= 0) return -1;
    if (reaped_) return status_;
    Send("quit");
    return Wait();
}

int ProgramProcess::Wait(int timeoutMs) {
    if (pid_ <= 0) return -1;
    if (reaped_) return status_;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int st = 0;
        if (waitpid(pid_, &st, WNOHANG) == pid_) {
            reaped_ = true;
            // Exit status 3 gives 3, death by SIGKILL gives -9; neither kind reaches -1000, which
            // is left to mean a time-out.
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -WTERMSIG(st);
            return status_;
        }
        if (std::chrono::steady_clock::now() > until) return -1000;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace vl::testing
