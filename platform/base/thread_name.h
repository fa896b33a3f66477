// The calling thread's name as the system's tools show it (ps -L, top -H, a debugger's thread
// list, /proc/PID/task/TID/comm), so that a process's threads can be told apart when they are
// measured: bench/bench_idle.cpp counts the model desktop's threads ("model-" names) apart from
// the program's own.
#pragma once

#include <string_view>

namespace vl {

// At most 15 bytes are kept (the system's limit); the rest is cut off.
void NameThisThread(std::string_view name);

}  // namespace vl
