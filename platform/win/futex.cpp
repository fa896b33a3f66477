#include "platform/win/futex.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <ctime>
#include <optional>

namespace vl::win {
namespace {

long Futex(FutexWord& word, int op, std::uint32_t value, const timespec* timeout,
           std::uint32_t bitset) {
    return syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), op, value, timeout, nullptr,
                   bitset);
}

// Sleeps while `word` holds `expected`, at most until `realDeadline` on the monotonic clock (the
// clock of std::chrono::steady_clock). Any wake-up, signal or change of the word ends it early.
void SleepWhile(FutexWord& word, std::uint32_t expected, std::optional<TimePoint> realDeadline) {
    if (!realDeadline) {
        Futex(word, FUTEX_WAIT, expected, nullptr, 0);
        return;
    }
    const auto ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(realDeadline->time_since_epoch())
            .count();
    if (ns <= 0) return;
    const timespec until{static_cast<time_t>(ns / 1'000'000'000),
                         static_cast<long>(ns % 1'000'000'000)};
    // The bitset form takes an absolute time, so spurious wake-ups do not stretch the time-out.
    Futex(word, FUTEX_WAIT_BITSET, expected, &until, FUTEX_BITSET_MATCH_ANY);
}

}  // namespace

void FutexWakeAll(FutexWord& word) {
    Futex(word, FUTEX_WAKE, INT_MAX, nullptr, 0);
}

bool FutexWaitUntil(FutexWord& word, Deadline deadline, const std::function<bool()>& tryTake) {
    Clock& clock = CurrentClock();
    if (!clock.IsVirtual()) {
        for (;;) {
            const std::uint32_t seen = word.load();
            if (tryTake()) return true;
            if (deadline && clock.Now() >= *deadline) return false;
            SleepWhile(word, seen, deadline);
        }
    }
    // Virtual time: sleep without a real time-out and let every advance change the word, so that
    // an advance between our look at the time and the sleep still ends the sleep.
    Clock::ListenerId listener = 0;
    if (deadline) {
        listener = clock.AddAdvanceListener([&word] {
            word.fetch_add(1);
            FutexWakeAll(word);
        });
    }
    bool taken = false;
    for (;;) {
        const std::uint32_t seen = word.load();
        if (tryTake()) {
            taken = true;
            break;
        }
        if (deadline && clock.Now() >= *deadline) break;
        if (deadline && clock.SkipIdleTimeTo(*deadline)) continue;
        SleepWhile(word, seen, std::nullopt);
    }
    if (deadline) clock.RemoveAdvanceListener(listener);
    return taken;
}

}  // namespace vl::win
