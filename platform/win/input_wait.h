// Waiting for a descriptor to have something to read, bounded on the layer's clock: a virtual
// clock's advance ends the wait as the real time would (and one that skips idle time skips it),
// so that tests drive time-outs of sockets and pipes without sleeping.
#pragma once

#include "platform/win/clock.h"

namespace vl::win {

// What a wait with nothing to do does on a virtual clock that skips idle time: skip to its
// deadline, as the layer's waits do, or leave the clock alone and wait for others to move it (a
// wait on behalf of another process, which a test's time should not jump past).
enum class OnIdle { SkipToDeadline, WaitForAdvance };

// True once `fd` has something to read, its other end went, or polling it failed (the read then
// tells which); false when the deadline passes first.
bool WaitForInput(int fd, TimePoint deadline, OnIdle onIdle = OnIdle::SkipToDeadline);

}  // namespace vl::win
