// What a receiver's watcher does each time it wakes: finds, event by event, the broadcasts made
// since it last looked. Broadcasts of writers of this code base are counted in the broadcast
// record; writers outside it only set events, once per registered callback, and those sets are
// turned back into broadcasts here.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "ipc/qlCommunicationControl/BusSignals.h"
#include "platform/win/clock.h"

namespace vl::ipc {

// The most broadcasts of one event that a watcher delivers one by one when it looks. Writers that
// follow the protocol pause 50 ms after each broadcast, so more than this between two looks is no
// run of broadcasts but a count written wrongly (far ahead): like a count that goes back, it is a
// re-sync, and the event is delivered once, with its cell's value of that moment.
constexpr std::uint32_t kMostBroadcastsPerLook = 256;

// A writer outside this code base sets an event once for every callback the client counter
// counts, back to back: one broadcast is a burst of that many sets. The first set of a burst is
// the broadcast; the rest of the burst, when it comes soon after, is absorbed. So every receiver
// sees such a broadcast once, however many callbacks there are and whichever receivers took the
// sets.
class OutsideBursts {
public:
    // How long the rest of a burst may take to arrive. A writer that follows the published
    // protocol pumps messages for 50 ms after every broadcast, so its next broadcast of the same
    // event comes later than this.
    static constexpr win::Millis kWindow{40};

    // `newSets` sets were seen now, with the client counter at `clients`: the broadcasts they make
    // (whatever the numbers, in constant time).
    std::uint32_t Count(std::uint32_t newSets, std::int32_t clients, win::TimePoint now);

private:
    std::uint32_t expected_ = 0;  // sets still to come from the last burst
    win::TimePoint expectedUntil_{};
};

class BroadcastScanner {
public:
    // Broadcasts made before this are not delivered.
    explicit BroadcastScanner(const BusSignals& signals);

    // The events to deliver, in event order, each once per broadcast found (at most
    // kMostBroadcastsPerLook times, else once). `clients` is the client counter's current value.
    std::vector<int> Scan(std::int32_t clients, win::TimePoint now);

private:
    const BusSignals& signals_;
    std::array<std::uint32_t, kEventCount> seenBroadcasts_{};
    std::array<std::uint32_t, kEventCount> seenOutsideSets_{};
    std::array<OutsideBursts, kEventCount> bursts_{};
};

}  // namespace vl::ipc
