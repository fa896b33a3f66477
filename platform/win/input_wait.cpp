/*
 * Waits on a descriptor with poll, against real or virtual time. Real time bounds the poll itself;
 * virtual time polls without limit and relies on an eventfd that the clock's listener writes to.
 * Both check input before the deadline, so input already there wins over an expired deadline.
 */
#include "platform/win/input_wait.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>

#include "platform/win/unique_fd.h"

namespace vl::win {
namespace {

// Whether `fd` is ready within `timeoutMs` (-1: no limit), or `wakeFd` (when given) is.
bool HasInput(int fd, int timeoutMs, int wakeFd = -1) {
    pollfd p[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    int ready;
    do {
        ready = ::poll(p, wakeFd < 0 ? 1 : 2, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    // A wake through wakeFd alone answers false, and the caller looks again.
    return ready < 0 || p[0].revents != 0;
}

int MillisUntil(TimePoint deadline) {
    const auto left = std::chrono::duration_cast<Millis>(deadline - Now()).count();
    // A negative time would make poll wait forever, hence the lower bound of 0.
    return int(std::clamp<long long>(left, 0, INT_MAX));
}

}  // namespace

bool WaitForInput(int fd, TimePoint deadline, OnIdle onIdle) {
    Clock& clock = CurrentClock();
    if (!clock.IsVirtual()) {
        for (;;) {
            if (HasInput(fd, MillisUntil(deadline))) return true;
            if (Now() >= deadline) return false;
        }
    }
    // Virtual time: wait without a real time-out, woken by every advance of the clock.
    const UniqueFd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    const auto listener = clock.AddAdvanceListener([wakeFd = wake.get()] {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wakeFd, &one, sizeof one);
    });
    bool ready = false;
    for (;;) {
        if (HasInput(fd, 0)) {
            ready = true;
            break;
        }
        if (clock.Now() >= deadline) break;
        if (onIdle == OnIdle::SkipToDeadline && clock.SkipIdleTimeTo(deadline)) continue;
        HasInput(fd, -1, wake.get());
        std::uint64_t count;
        [[maybe_unused]] const auto drained = ::read(wake.get(), &count, sizeof count);
    }
    clock.RemoveAdvanceListener(listener);
    return ready;
}

}  // namespace vl::win
