#include "ipc/qlCommunicationControl/BusSignals.h"

#include <mutex>
#include <string>

#include "platform/base/text.h"
#include "platform/win/machine.h"

namespace vl::ipc {

std::u16string EventName(int index) {
    if (index == kExitEvent) return u"qlComEvtExit";
    return u"qlComEvt" + text::U16(std::to_string(index));
}

std::shared_ptr<const BusSignals> BusSignals::ForThisMachine() {
    // Opened once per process and kept for it. A process normally lives on one machine root; when
    // it moves to another (tests do), that root's objects are opened, and the old ones live on
    // only as long as objects opened there hold them.
    static std::mutex mutex;
    static std::string openedFor;
    static std::shared_ptr<const BusSignals> opened;
    const std::string ns = win::Machine::NamespaceId();
    std::lock_guard lock(mutex);
    if (!opened || openedFor != ns) {
        std::vector<win::NamedEvent> events;
        for (int i = 0; i < kEventCount; ++i) {
            // Opens the event, or creates it (auto-reset, not set) when no process holds it.
            auto event = win::NamedEvent::Create(EventName(i), win::EventReset::Auto,
                                                 win::InitialState::NotSet);
            if (!event) return nullptr;
            events.push_back(std::move(*event));
        }
        auto record = win::FileMapping::Create(kBroadcastRecordName, sizeof(BroadcastRecord));
        if (!record || record->Size() < sizeof(BroadcastRecord)) return nullptr;
        opened.reset(new BusSignals(std::move(events), std::move(*record)));
        openedFor = ns;
    }
    return opened;
}

void BusSignals::Broadcast(int event, const std::atomic_ref<std::int32_t>& clientCounter) const {
    BroadcastRecord& record = Record();
    record.broadcasts[event].fetch_add(1);
    for (std::uint32_t sets = 0; sets < kMostSetsPerBroadcast; ++sets) {
        // Both words are anyone's to write: their difference is taken in a type that holds
        // every difference of two 32-bit values.
        const std::int64_t unwatched =
            std::int64_t(clientCounter.load()) - std::int64_t(record.callbacks.load());
        if (std::int64_t(sets) >= unwatched) break;
        // Counted before it is made: a watcher that reads the set count first and this count
        // second never takes one of these sets for an outside one.
        record.sets[event].fetch_add(1);
        events_[event].Set();
    }
    Touch();
}

std::uint32_t BusSignals::OutsideSets(int event) const {
    const std::uint32_t all = events_[event].SetCount();
    return all - Record().sets[event].load();
}

}  // namespace vl::ipc
