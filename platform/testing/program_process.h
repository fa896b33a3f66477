// Another program run by a test, talking in lines: its standard input takes the test's lines, its
// standard output's lines are collected as they come.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/win/unique_fd.h"

namespace vl::testing {

class ProgramProcess {
public:
    ProgramProcess(const std::string& program, const std::vector<std::string>& arguments);
    ~ProgramProcess();  // "quit", then a kill if it does not end
    ProgramProcess(ProgramProcess&& other) noexcept;
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    pid_t pid() const { return pid_; }
    void Send(const std::string& line);
    // Reads lines until `done(lines so far)` or `timeoutMs` passes; answers done().
    bool ReadUntil(const std::function<bool(const std::vector<std::string>&)>& done,
                   int timeoutMs = 10000);
    bool WaitForLine(const std::string& line, int timeoutMs = 10000);
    // The first line that starts with `prefix` (waiting for it); "" after the time-out.
    std::string WaitForLineStartingWith(const std::string& prefix, int timeoutMs = 10000);
    int Count(const std::string& line) const;
    const std::vector<std::string>& lines() const { return lines_; }
    // Forgets the lines collected so far (a greeting, say).
    void ClearLines() { lines_.clear(); }

    // Ends its standard input, as the end of a script does.
    void CloseInput();
    // Waits for it to end: its exit status, -1000 when it did not end in time.
    int Wait(int timeoutMs = 10000);
    // Ends it at once, as a crash would.
    void Kill();
    // Sends "quit" and waits for it to end: its exit status, -1000 when it did not end.
    int Quit();

private:
    pid_t pid_ = -1;
    win::UniqueFd toChild_;
    win::UniqueFd fromChild_;
    bool reaped_ = false;
    int status_ = 0;
    std::string pending_;
    std::vector<std::string> lines_;
};

}  // namespace vl::testing
