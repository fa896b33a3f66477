// Driving a virtual clock until a wait on another thread has seen the time it waits for. That
// thread takes its start time when it gets there, which may be after a first advance: so the
// clock is advanced step by step until the waiter is done.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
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

// Advances `clock` by `step` (each time `progressed()` answers true, when it is given: after each
// byte a trickling server sent, say), never beyond `until`, until `pending` is ready; at `until`
// waits for it, 30 s at most on the real clock. So a waiter that must end by `until` is never
// helped past it by a clock that runs on. False when it was not ready by then: the clock is then
// moved far on, so that the waiter ends all the same.
template <typename T>
bool AdvanceWithin(win::VirtualClock& clock, win::Millis step, win::TimePoint until,
                   std::future<T>& pending, const std::function<bool()>& progressed = {}) {
    while (pending.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
        const auto now = win::Now();
        if (now >= until) {
            if (pending.wait_for(std::chrono::seconds(30)) == std::future_status::ready)
                return true;
            clock.Advance(win::Millis(100'000'000));
            return false;
        }
        if (progressed && !progressed()) continue;
        clock.Advance(std::min(step, std::chrono::duration_cast<win::Millis>(until - now)));
        if (!progressed) pending.wait_for(std::chrono::milliseconds(100));
    }
    return true;
}

}  // namespace vl::testing
