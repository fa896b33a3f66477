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
    if (pipe2(in, O_CLOEXEC) != 0) return;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return;
    }
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::fflush(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        // Only async-signal-safe calls between fork and exec.
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    toChild_ = in[1];
    fromChild_ = out[0];
}

ProgramProcess::ProgramProcess(ProgramProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      toChild_(std::exchange(other.toChild_, -1)),
      fromChild_(std::exchange(other.fromChild_, -1)),
      reaped_(other.reaped_),
      status_(other.status_),
      pending_(std::move(other.pending_)),
      lines_(std::move(other.lines_)) {}

ProgramProcess::~ProgramProcess() {
    if (pid_ > 0 && !reaped_ && Quit() == -1000) Kill();
    if (toChild_ >= 0) close(toChild_);
    if (fromChild_ >= 0) close(fromChild_);
}

void ProgramProcess::Send(const std::string& line) {
    const std::string text = line + "\n";
    if (toChild_ >= 0) (void)!write(toChild_, text.data(), text.size());
}

bool ProgramProcess::ReadUntil(const std::function<bool(const std::vector<std::string>&)>& done,
                               int timeoutMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done(lines_)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              until - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0 || fromChild_ < 0) return false;
        pollfd p{fromChild_, POLLIN, 0};
        if (poll(&p, 1, int(left)) <= 0) continue;
        char buffer[4096];
        const ssize_t n = read(fromChild_, buffer, sizeof buffer);
        if (n <= 0) return done(lines_);  // it ended
        pending_.append(buffer, std::size_t(n));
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
    waitpid(pid_, &st, 0);
    reaped_ = true;
    status_ = -SIGKILL;
}

void ProgramProcess::CloseInput() {
    if (toChild_ >= 0) close(toChild_);
    toChild_ = -1;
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
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -WTERMSIG(st);
            return status_;
        }
        if (std::chrono::steady_clock::now() > until) return -1000;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace vl::testing
