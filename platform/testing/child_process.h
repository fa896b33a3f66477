// Real child processes for cross-process tests: the child runs a function in a fork of the test
// program and ends with its result as exit status. Use before the test starts threads.
#pragma once

#include <sys/types.h>

#include <functional>

#include "platform/win/unique_fd.h"

namespace vl::testing {

class ChildProcess {
public:
    explicit ChildProcess(std::function<int()> body);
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
class PipeSignal {
public:
    PipeSignal();
    void Notify(char value = 1);
    // The value sent, or -1 after `timeoutMs` or when the other side closed.
    int WaitFor(int timeoutMs = 10000);

private:
    win::UniqueFd read_;
    win::UniqueFd write_;
};

}  // namespace vl::testing
