// Driving a virtual clock until a wait on another thread has seen the time it waits for. That
// thread takes its start time when it gets there, which may be after a first advance: so the
// clock is advanced step by step until the waiter is done.
#pragma once

#include <chrono>
#include <future>

#include "platform/win/clock.h"

namespace vl::testing {

// Advances `clock` by `step` until `pending` is ready (looked at after each step); false when
// it is not ready after `steps` steps.
template <typename T>
bool AdvanceUntilReady(win::VirtualClock& clock, win::Millis step, std::future<T>& pending,
                       int steps = 50) {
    for (int i = 0; i < steps; ++i) {
        clock.Advance(step);
        if (pending.wait_for(std::chrono::milliseconds(100)) == std::future_status::ready)
            return true;
    }
    return false;
}

}  // namespace vl::testing
