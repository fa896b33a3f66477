#include "tests/bus/receiver_process.h"

namespace bus_test {

ReceiverProcess::ReceiverProcess(int callbacks)
    : process_(BUS_RECEIVER_PROGRAM, {std::to_string(callbacks)}) {
    ready_ = !process_.WaitForLineStartingWith("ready ").empty();
    if (ready_) process_.ClearLines();
}

}  // namespace bus_test
