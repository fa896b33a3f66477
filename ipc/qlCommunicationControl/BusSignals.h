// How a broadcast reaches receivers: the 23 bus events and the broadcast record, opened once per
// process (per machine root) and shared by every controller and receiver in it.
//
// The events alone cannot tell every receiver about every broadcast: an auto-reset event releases
// one waiter per set, and sets made while it is already set are lost. So writers of this code base
// also count each broadcast in the record "qlComBusBroadcasts", and receivers of this code base
// watch those counts instead of taking the events. Sets are still made, for receivers outside this
// code base, and sets made by writers outside it are still seen. docs/named-objects.md gives the
// whole scheme, for peers.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "ipc/qlCommunicationControl/BusLayout.h"
#include "platform/win/file_mapping.h"
#include "platform/win/named_event.h"

namespace vl::ipc {

// The record's words (little-endian, naturally aligned; 192 bytes).
struct BroadcastRecord {
    // Callbacks registered with receivers that watch this record: the part of the client counter
    // ("qlcomevtnumofclients") that needs no event sets.
    std::atomic<std::int32_t> callbacks;
    std::uint32_t reserved;
    // Broadcasts of each event (by index) announced here.
    std::array<std::atomic<std::uint32_t>, kEventCount> broadcasts;
    // Sets of each event made by writers that announce here, so that watchers can tell them from
    // the sets of writers that do not.
    std::array<std::atomic<std::uint32_t>, kEventCount> sets;
};
static_assert(sizeof(BroadcastRecord) == 192);
static_assert(std::atomic<std::uint32_t>::is_always_lock_free);

constexpr std::u16string_view kBroadcastRecordName = u"qlComBusBroadcasts";

// The most sets one broadcast makes, as many as a watcher delivers one by one when it looks
// (BroadcastScanner.h). The client counter and the record's callbacks word are shared memory that
// any process of the user may write: no machine has this many receivers waiting on the events,
// and a counter written far ahead must not hold the writer (the main form, Exit included) for
// hours.
constexpr std::uint32_t kMostSetsPerBroadcast = 256;

class BusSignals {
public:
    // The process's signals for the current machine root; null when an event or the record can
    // neither be opened nor created.
    static std::shared_ptr<const BusSignals> ForThisMachine();

    // Announces a broadcast of `event` and sets the event once per client counted in
    // `clientCounter` that does not watch the record (re-read before every set), at most
    // kMostSetsPerBroadcast times.
    void Broadcast(int event, const std::atomic_ref<std::int32_t>& clientCounter) const;

    // Watching: how many times `event` was set by writers that do not announce here. Only
    // differences between two readings mean anything.
    std::uint32_t OutsideSets(int event) const;
    std::uint32_t Broadcasts(int event) const { return Record().broadcasts[event].load(); }
    std::uint32_t Generation() const { return events_[0].Generation(); }
    bool WaitForChange(std::uint32_t generation, win::Deadline deadline) const {
        return events_[0].WaitForGenerationChange(generation, deadline);
    }
    // Makes every watcher of the namespace look again.
    void Touch() const { events_[0].TouchGeneration(); }

    // A callback registered with a receiver that watches the record.
    void AddWatchingCallback(std::int32_t delta) const { Record().callbacks.fetch_add(delta); }

    const win::NamedEvent& Event(int index) const { return events_[index]; }

private:
    BusSignals(std::vector<win::NamedEvent> events, win::FileMapping record)
        : events_(std::move(events)), record_(std::move(record)) {}
    BroadcastRecord& Record() const { return *reinterpret_cast<BroadcastRecord*>(record_.Data()); }

    std::vector<win::NamedEvent> events_;  // "qlComEvtExit", "qlComEvt1" ... "qlComEvt22"
    win::FileMapping record_;
};

}  // namespace vl::ipc
