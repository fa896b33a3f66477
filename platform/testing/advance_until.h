// Driving a virtual clock for waits on other threads. Time moves only once the threads that wait
// on the clock all block, each having seen the time as it stands, and never past the earliest end
// of their waits: a thread that a loaded machine lets run late finds the time where it was, so it
// takes its start time and reaches every end of its waits as it would on an idle machine.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/win/clock.h"
#include "platform/win/message_queue.h"

namespace vl::testing {

// How long, on the real clock, a helper waits for threads to get to their waits before it gives
// up: only a thread that never gets there takes it (a test that fails), however loaded the machine.
inline constexpr std::chrono::seconds kWaitsSettleWithin{60};

// Work run on a thread of its own, from construction, whose waits on `clock` the helpers below
// watch. The destructor waits for the work to end.
//
//   vl::testing::Aside pending(*clock, [&] { return request.Send(); });
//   ASSERT_TRUE(vl::testing::AdvanceUntilReady(*clock, 250ms, pending));
//   EXPECT_EQ(pending.get(), Failure::Timeout);
template <typename T>
class Aside {
public:
    template <typename Work>
    Aside(win::VirtualClock& clock, Work work) {
        std::packaged_task<T()> task(std::move(work));
        result_ = task.get_future();
        std::promise<win::ThreadId> started;
        thread_ = std::thread([&clock, &started, task = std::move(task)]() mutable {
            started.set_value(win::CurrentThreadId());
            task();
            clock.LookAgain();  // whoever watches the clock for this thread learns it is done
        });
        id_ = started.get_future().get();
    }
    ~Aside() { thread_.join(); }
    Aside(const Aside&) = delete;
    Aside& operator=(const Aside&) = delete;

    win::ThreadId thread() const { return id_; }
    bool done() const {
        return result_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }
    T get() { return result_.get(); }

private:
    std::future<T> result_;
    std::thread thread_;
    win::ThreadId id_ = 0;
};

template <typename Work>
Aside(win::VirtualClock&, Work) -> Aside<std::invoke_result_t<Work>>;

namespace detail {

// Every blocked wait has seen the time as it stands, and `waiter` (when given) is one of them.
inline bool Settled(const std::vector<win::VirtualClock::BlockedWait>& waits,
                    std::optional<win::ThreadId> waiter) {
    const bool allCurrent =
        std::all_of(waits.begin(), waits.end(), [](const auto& wait) { return wait.current; });
    const bool waiterBlocks =
        !waiter || std::any_of(waits.begin(), waits.end(),
                               [&](const auto& wait) { return wait.thread == *waiter; });
    return !waits.empty() && allCurrent && waiterBlocks;
}

// Where the clock may go next from `now`: `step` on, but not past the earliest end of a wait.
inline win::TimePoint NextStop(const std::vector<win::VirtualClock::BlockedWait>& waits,
                               win::TimePoint now, win::Millis step) {
    win::TimePoint to = now + step;
    for (const auto& wait : waits)
        if (wait.until && *wait.until < to) to = *wait.until;
    return to;
}

}  // namespace detail

// Waits until `thread` blocks on `clock` having seen the time as it stands (true), or `gone()`
// answers true (false); false too when the thread never gets to a wait.
inline bool BlocksAtTheTime(
    win::VirtualClock& clock, win::ThreadId thread,
    const std::function<bool()>& gone = [] { return false; }) {
    const bool blocks = clock.AwaitBlockedWaits(
        [&](const auto& blocked) {
            return gone() || std::any_of(blocked.begin(), blocked.end(), [&](const auto& wait) {
                       return wait.thread == thread && wait.current;
                   });
        },
        kWaitsSettleWithin);
    return blocks && !gone();
}

// The same for `pending`'s thread: true, the work still waits; false when it is done.
template <typename T>
bool BlocksAtTheTime(win::VirtualClock& clock, Aside<T>& pending) {
    return BlocksAtTheTime(clock, pending.thread(), [&] { return pending.done(); });
}

// Advances `clock` by `step` at a time until `pending`'s work is done, each time once its thread
// blocks on the clock and every other wait on it has seen the time; never past the earliest end
// of a blocked wait (such an advance does not count as a step). False when the work is not done
// after `steps` steps, or when its thread never gets to a wait.
template <typename T>
bool AdvanceUntilReady(win::VirtualClock& clock, win::Millis step, Aside<T>& pending,
                       int steps = 50) {
    const auto giveUp = std::chrono::steady_clock::now() + kWaitsSettleWithin;
    for (int stepped = 0;;) {
        std::vector<win::VirtualClock::BlockedWait> waits;
        const bool settled = clock.AwaitBlockedWaits(
            [&](const auto& blocked) {
                waits = blocked;
                return pending.done() || detail::Settled(blocked, pending.thread());
            },
            giveUp - std::chrono::steady_clock::now());
        if (pending.done()) return true;
        if (!settled || stepped == steps) return false;
        const win::TimePoint now = clock.Now();
        const win::TimePoint to = detail::NextStop(waits, now, step);
        if (to == now + step) ++stepped;
        clock.AdvanceTo(to);
    }
}

// Advances `clock` by `step` (each time `progressed()` answers true, when it is given: after each
// byte a trickling server sent, say; else over and over), never beyond `until`, until `pending`
// is ready; at `until` waits for it, 30 s at most on the real clock. Each step stops at every end
// of a blocked wait on its way, and moves only once every wait on the clock has seen the time. So
// a waiter that must end by `until` is never helped past it by a clock that runs on. False when
// it was not ready by then: the clock is then moved far on, so that the waiter ends all the same.
template <typename T>
bool AdvanceWithin(win::VirtualClock& clock, win::Millis step, win::TimePoint until,
                   std::future<T>& pending, const std::function<bool()>& progressed = {}) {
    const auto ready = [&] {
        return pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    };
    const auto giveUp = std::chrono::steady_clock::now() + kWaitsSettleWithin;
    const auto fail = [&] {
        clock.Advance(win::Millis(100'000'000));
        return false;
    };
    // Neither the server's bytes nor `pending` tell the clock when they come: looked at again
    // every 5 ms.
    constexpr auto kLookAgainAfter = std::chrono::milliseconds(5);
    while (!ready()) {
        if (clock.Now() >= until) {
            if (pending.wait_for(std::chrono::seconds(30)) == std::future_status::ready)
                return true;
            return fail();
        }
        if (progressed && !progressed()) {
            if (std::chrono::steady_clock::now() >= giveUp) return fail();
            pending.wait_for(kLookAgainAfter);
            continue;
        }
        const win::TimePoint target = std::min(until, clock.Now() + step);
        while (clock.Now() < target && !ready()) {
            std::vector<win::VirtualClock::BlockedWait> waits;
            const bool settled = clock.AwaitBlockedWaits(
                [&](const auto& blocked) {
                    waits = blocked;
                    return detail::Settled(blocked, std::nullopt);
                },
                kLookAgainAfter);
            if (!settled) {
                if (std::chrono::steady_clock::now() >= giveUp) return fail();
                continue;
            }
            clock.AdvanceTo(std::min(target, detail::NextStop(waits, clock.Now(), step)));
        }
    }
    return true;
}

}  // namespace vl::testing
