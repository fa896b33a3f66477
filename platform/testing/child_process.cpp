#include "platform/testing/child_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace vl::testing {

ChildProcess::ChildProcess(std::function<int()> body) {
    std::fflush(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        int code = 99;
        try {
            code = body();
        } catch (...) {
            code = 98;
        }
        _exit(code);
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
        const auto close = stat.rfind(')');
        if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'S')
            return true;
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void ChildProcess::Kill() {
    if (pid_ > 0 && !reaped_) ::kill(pid_, SIGKILL);
}

PipeSignal::PipeSignal() {
    int fds[2];
    if (pipe(fds) != 0) return;
    read_.reset(fds[0]);
    write_.reset(fds[1]);
}

void PipeSignal::Notify(char value) {
    [[maybe_unused]] auto n = ::write(write_.get(), &value, 1);
}

int PipeSignal::WaitFor(int timeoutMs) {
    pollfd p{read_.get(), POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return -1;
    char c;
    return ::read(read_.get(), &c, 1) == 1 ? c : -1;
}

}  // namespace vl::testing
