// Waits and wakes on 32-bit words in shared memory, between processes. Always the shared (not
// FUTEX_PRIVATE) operations, so that a peer in another process, written in any language, can wake
// our waiters and be woken by us.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "platform/win/clock.h"

namespace vl::win {

using FutexWord = std::atomic<std::uint32_t>;
static_assert(sizeof(FutexWord) == 4 && FutexWord::is_always_lock_free);

// Wakes every thread of every process that sleeps on `word`.
void FutexWakeAll(FutexWord& word);

// Waits until `tryTake()` answers true (true) or the deadline passes on the layer's clock (false).
// Each round reads `word`, asks `tryTake`, and sleeps until the word differs from what it read; a
// waker therefore makes `tryTake` true first and changes the word after, and no wake-up is lost.
// `tryTake` is always asked once more after a wake-up before a time-out is answered. Under a
// virtual clock, time advancing changes the word too, so that the deadline is looked at again.
bool FutexWaitUntil(FutexWord& word, Deadline deadline, const std::function<bool()>& tryTake);

}  // namespace vl::win
