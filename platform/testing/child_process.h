// Real child processes for cross-process tests: the child runs a function in a fork of the test
// program and ends with its result as exit status. Use before the test starts threads: a fork
// keeps every lock another thread held at that moment (the sanitizers' allocator's among them)
// held for ever in the child. Once the test has threads, start a fresh run of the test program
// instead (FreshRun): it runs a function registered by name, and inherits only the environment
// (the test's machine root among it) and the descriptors not closed on exec.
//
//   const bool registered = RegisterChildEntry("sender", [](const std::vector<std::string>& a) {
//       return Send(a.at(0)) ? 0 : 1;
//   });
//   ChildProcess child(FreshRun{"sender", {"hello"}});
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/win/unique_fd.h"

namespace vl::testing {

// A function run in a fresh run of the test program; its result is the exit status.
using ChildEntry = int (*)(const std::vector<std::string>& arguments);
// Registers `entry` under `name` (at static initialisation, into a namespace-scope constant).
bool RegisterChildEntry(const char* name, ChildEntry entry);
// Called by the test main first: in a fresh run that ChildProcess started, runs its entry and
// ends the process with the entry's result (127 for a name not registered); otherwise returns.
void RunChildEntryIfAsked(int argc, char** argv);

struct FreshRun {
    std::string entry;
    std::vector<std::string> arguments;
};

class ChildProcess {
public:
    explicit ChildProcess(std::function<int()> body);
    explicit ChildProcess(const FreshRun& run);
    ~ChildProcess();  // kills the child if it still runs
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    // Exit status, or -signal when a signal ended it; waits at most `timeoutMs`.
    int Wait(int timeoutMs = 30000);
    // Waits until the child sleeps in a blocking call (a wait on something), so that a test can
    // act on a waiter that really sleeps; false after `timeoutMs`.
    bool WaitUntilBlocked(int timeoutMs = 10000);
    void Kill();

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
    int status_ = 0;
};

// A one-way signal between parent and child through a pipe: Notify in one, WaitFor in the other.
// Its reading end reaches a fresh run too (ReadingEnd as an argument, then WaitOn there); its
// writing end does not, so a parent that ends closes the pipe for that child.
class PipeSignal {
public:
    PipeSignal();
    void Notify(char value = 1);
    // The value sent, or -1 after `timeoutMs` or when the other side closed.
    int WaitFor(int timeoutMs = 10000);
    // The reading end, as an argument for a fresh run.
    std::string ReadingEnd() const;
    // WaitFor in a fresh run, on the reading end it was given.
    static int WaitOn(const std::string& readingEnd, int timeoutMs = 10000);

private:
    win::UniqueFd read_;
    win::UniqueFd write_;
};

}  // namespace vl::testing
