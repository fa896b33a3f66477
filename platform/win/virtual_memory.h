// Whole pages of memory taken straight from the system, zero-filled, as the platform's virtual
// memory calls hand them out. A block is released by its base address alone, so memory that one
// module allocates another can release (a packet handed across a library boundary).
//
// Only what callers use is here: committing read-write pages at an address the system chooses,
// and releasing a whole block. Failures set the thread's last error (last_error.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace vl::win {

constexpr std::uint32_t MEM_COMMIT = 0x1000;
constexpr std::uint32_t MEM_RESERVE = 0x2000;
constexpr std::uint32_t MEM_RELEASE = 0x8000;
constexpr std::uint32_t PAGE_READWRITE = 0x04;

// A new block of at least `size` bytes (whole pages), zero-filled. `address` must be null,
// `allocationType` MEM_COMMIT (optionally with MEM_RESERVE) and `protect` PAGE_READWRITE; null
// with ERROR_INVALID_PARAMETER otherwise, ERROR_NOT_ENOUGH_MEMORY when the system has no room.
void* VirtualAlloc(void* address, std::size_t size, std::uint32_t allocationType,
                   std::uint32_t protect);

// Releases the whole block that VirtualAlloc returned at `address`; `size` must be 0 and
// `freeType` MEM_RELEASE. False (ERROR_INVALID_ADDRESS) for an address that is not the base of a
// live block, which is left alone.
bool VirtualFree(void* address, std::size_t size, std::uint32_t freeType);

}  // namespace vl::win
