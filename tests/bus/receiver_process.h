// A bus_receiver program run by a test: started with pipes on its standard input and output, its
// report lines collected as they come.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/testing/program_process.h"

namespace bus_test {

class ReceiverProcess {
public:
    // Starts the program with `callbacks` callbacks and waits until it reports that it is ready
    // (ready() tells whether it did).
    explicit ReceiverProcess(int callbacks = 1);
    ReceiverProcess(const ReceiverProcess&) = delete;
    ReceiverProcess& operator=(const ReceiverProcess&) = delete;

    bool ready() const { return ready_; }
    pid_t pid() const { return process_.pid(); }
    // Sends one line to its standard input.
    void Send(const std::string& line) { process_.Send(line); }
    // Reads report lines until `done(lines so far)` or `timeoutMs` passes; answers done().
    bool ReadUntil(const std::function<bool(const std::vector<std::string>&)>& done,
                   int timeoutMs = 10000) {
        return process_.ReadUntil(done, timeoutMs);
    }
    // Waits until a line equal to `line` has come.
    bool WaitForLine(const std::string& line, int timeoutMs = 10000) {
        return process_.WaitForLine(line, timeoutMs);
    }
    // How many lines equal to `line` have come so far.
    int Count(const std::string& line) const { return process_.Count(line); }
    const std::vector<std::string>& lines() const { return process_.lines(); }

    // Stops every thread of it where it stands (false if it ended instead), and lets it go on.
    bool Pause();
    void Resume();

    // Ends it at once, as a crash would: it removes nothing.
    void Kill() { process_.Kill(); }
    // Sends "quit" and waits for it to end; its exit status.
    int Quit() { return process_.Quit(); }

private:
    vl::testing::ProgramProcess process_;
    bool ready_ = false;
};

}  // namespace bus_test
