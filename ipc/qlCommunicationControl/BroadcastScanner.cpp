#include "ipc/qlCommunicationControl/BroadcastScanner.h"

#include <algorithm>

namespace vl::ipc {
namespace {

// How many times an event found `broadcasts` times is delivered.
std::size_t Deliveries(std::uint64_t broadcasts) {
    return broadcasts > kMostBroadcastsPerLook ? 1 : std::size_t(broadcasts);
}

}  // namespace

std::uint32_t OutsideBursts::Count(std::uint32_t newSets, std::int32_t clients,
                                   win::TimePoint now) {
    if (expected_ > 0 && now > expectedUntil_) expected_ = 0;
    const std::uint32_t absorbed = std::min(newSets, expected_);
    expected_ -= absorbed;
    newSets -= absorbed;
    if (newSets == 0) return 0;
    // A counter of 0 or less (callbacks removed meanwhile, or counted wrongly) still means a
    // broadcast per set. Whole bursts and a last one that may still be arriving.
    const std::uint64_t burst = clients > 0 ? std::uint64_t(clients) : 1;
    const std::uint64_t broadcasts = (newSets + burst - 1) / burst;
    expected_ = std::uint32_t(broadcasts * burst - newSets);
    expectedUntil_ = now + kWindow;
    return std::uint32_t(broadcasts);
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
        // stands, so the broadcasts after it are heard at once, and one far ahead is one
        // delivery (Deliveries).
        const std::uint32_t broadcasts = signals_.Broadcasts(event);
        const auto announced = std::int32_t(broadcasts - seenBroadcasts_[event]);
        seenBroadcasts_[event] = broadcasts;
        if (announced > 0) due.insert(due.end(), Deliveries(std::uint32_t(announced)), event);
        const std::uint32_t outside = signals_.OutsideSets(event);
        const auto newSets = std::int32_t(outside - seenOutsideSets_[event]);
        seenOutsideSets_[event] = outside;
        if (newSets > 0) {
            const std::uint32_t outsideBroadcasts =
                bursts_[event].Count(std::uint32_t(newSets), clients, now);
            due.insert(due.end(), Deliveries(outsideBroadcasts), event);
        }
    }
    return due;
}

}  // namespace vl::ipc
