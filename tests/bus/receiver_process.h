// A bus_receiver program run by a test: started with pipes on its standard input and output, its
// report lines collected as they come.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace bus_test {

class ReceiverProcess {
public:
    // Starts the program with `callbacks` callbacks and waits until it reports that it is ready
    // (ready() tells whether it did).
    explicit ReceiverProcess(int callbacks = 1);
    ~ReceiverProcess();  // "quit", then a kill if it does not end
    ReceiverProcess(const ReceiverProcess&) = delete;
    ReceiverProcess& operator=(const ReceiverProcess&) = delete;

    bool ready() const { return ready_; }
    // Sends one line to its standard input.
    void Send(const std::string& line);
    // Reads report lines until `done(lines so far)` or `timeoutMs` passes; answers done().
    bool ReadUntil(const std::function<bool(const std::vector<std::string>&)>& done,
                   int timeoutMs = 10000);
    // Waits until a line equal to `line` has come.
    bool WaitForLine(const std::string& line, int timeoutMs = 10000);
    // How many lines equal to `line` have come so far.
    int Count(const std::string& line) const;
    const std::vector<std::string>& lines() const { return lines_; }

    // Ends it at once, as a crash would: it removes nothing.
    void Kill();
    // Sends "quit" and waits for it to end; its exit status.
    int Quit();

private:
    pid_t pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
    bool ready_ = false;
    bool reaped_ = false;
    int status_ = 0;
    std::string pending_;
    std::vector<std::string> lines_;
};

}  // namespace bus_test
