/*
 * Polls a peer through the caller's callback until it is done, cannot answer, is stopped, or is
 * still busy at the deadline.
 */
#include "ipc/XpBridge/BusyWait.h"

#include "platform/win/clock.h"

namespace vl::xp {
namespace {

constexpr win::Millis kBusyLimit{3000};
constexpr win::Millis kLookInterval{100};

}  // namespace

BusyWaitResult WaitWhileBusy(const std::function<std::optional<bool>()>& busy,
                             const std::function<bool()>& stop) {
    const win::TimePoint giveUp = win::Now() + kBusyLimit;
    for (;;) {
        if (stop && stop()) return BusyWaitResult::Failed;
        const std::optional<bool> isBusy = busy();
        if (!isBusy) return BusyWaitResult::Failed;
        if (!*isBusy) return BusyWaitResult::Clear;
        // Tested after the look, so a peer that finishes during the last sleep still counts as
        // Clear.
        if (win::Now() >= giveUp) return BusyWaitResult::StillBusy;
        win::Sleep(kLookInterval);
    }
}

}  // namespace vl::xp
