#include "tests/bus/receiver_process.h"

#include <sys/wait.h>

#include <csignal>

namespace bus_test {

ReceiverProcess::ReceiverProcess(int callbacks)
    : process_(BUS_RECEIVER_PROGRAM, {std::to_string(callbacks)}) {
    ready_ = !process_.WaitForLineStartingWith("ready ").empty();
    if (ready_) process_.ClearLines();
}

bool ReceiverProcess::Pause() {
    if (::kill(process_.pid(), SIGSTOP) != 0) return false;
    // Reported once every thread has stopped; left to be reported, so the exit is reaped as ever.
    siginfo_t info{};
    if (waitid(P_PID, id_t(process_.pid()), &info, WSTOPPED | WEXITED | WNOWAIT) != 0) return false;
    return info.si_code == CLD_STOPPED;
}

void ReceiverProcess::Resume() {
    ::kill(process_.pid(), SIGCONT);
}

}  // namespace bus_test
