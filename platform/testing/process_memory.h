// How much memory a process holds, as the kernel counts it (/proc/<pid>/status): for tests that
// show that outside input of any size leaves a process's memory flat.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>

namespace vl::testing {

struct ProcessMemory {
    std::size_t resident = 0;      // bytes in memory now (VmRSS)
    std::size_t peakResident = 0;  // the most it has held (VmHWM)
};

// nullopt when the process is gone or its figures cannot be read.
std::optional<ProcessMemory> ReadProcessMemory(pid_t pid);
std::optional<ProcessMemory> ReadOwnMemory();

// Whether memory a process frees and gives back leaves its resident size: not under the address
// sanitizer, whose allocator keeps freed memory in a quarantine.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kFreedMemoryLeavesResidentSize = false;
#else
inline constexpr bool kFreedMemoryLeavesResidentSize = true;
#endif

// Starts this process's peak afresh at its present size; false where the kernel cannot.
bool ResetOwnPeakMemory();

}  // namespace vl::testing
