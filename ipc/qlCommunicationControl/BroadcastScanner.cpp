#include "ipc/qlCommunicationControl/BroadcastScanner.h"

#include <algorithm>

namespace vl::ipc {

int OutsideBursts::Count(std::uint32_t newSets, std::int32_t clients, win::TimePoint now) {
    if (expected_ > 0 && now > expectedUntil_) expected_ = 0;
    const std::uint32_t absorbed = std::min(newSets, expected_);
    expected_ -= absorbed;
    newSets -= absorbed;
    // A counter of 0 or less (callbacks removed meanwhile, or counted wrongly) still means a
    // broadcast per set.
    const std::uint32_t burst = clients > 0 ? std::uint32_t(clients) : 1;
    int broadcasts = 0;
    while (newSets > 0) {
        ++broadcasts;
        const std::uint32_t used = std::min(newSets, burst);
        newSets -= used;
        expected_ = burst - used;
        expectedUntil_ = now + kWindow;
    }
    return broadcasts;
}

BroadcastScanner::BroadcastScanner(const BusSignals& signals) : signals_(signals) {
    for (int event = kFirstEvent; event <= kLastEvent; ++event) {
        seenBroadcasts_[event] = signals_.Broadcasts(event);
        seenOutsideSets_[event] = signals_.OutsideSets(event);
    }
}

std::vector<int> BroadcastScanner::Scan(std::int32_t clients, win::TimePoint now) {
    std::vector<int> due;
    // "qlComEvtExit" is left to receivers outside this code base: a watcher here ends only when
    // its receiver is released.
    for (int event = kFirstEvent; event <= kLastEvent; ++event) {
        // Counts wrap. Each is read once; any difference re-syncs, and only a positive one is
        // new: a count stepped back (a writer that misbehaves, or a wrong write) is taken as it
        // stands, so the broadcasts after it are heard at once.
        const std::uint32_t broadcasts = signals_.Broadcasts(event);
        const auto announced = std::int32_t(broadcasts - seenBroadcasts_[event]);
        seenBroadcasts_[event] = broadcasts;
        if (announced > 0) due.insert(due.end(), std::size_t(announced), event);
        const std::uint32_t outside = signals_.OutsideSets(event);
        const auto newSets = std::int32_t(outside - seenOutsideSets_[event]);
        seenOutsideSets_[event] = outside;
        if (newSets > 0) {
            const int count = bursts_[event].Count(std::uint32_t(newSets), clients, now);
            due.insert(due.end(), std::size_t(count), event);
        }
    }
    return due;
}

}  // namespace vl::ipc
