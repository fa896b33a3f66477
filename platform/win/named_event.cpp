/*
 * Builds named events from 32-bit words in named memory and futex waits on them. Each event has
 * its own block of words, and one generation word is used by events of every name. A set stores
 * the state, then changes and wakes the event's own word, then the generation. A wait for one
 * event sleeps on the first, a wait for several on the second. Being woken proves nothing by
 * itself: TryTake decides, and there an auto-reset event is used up.
 */
#include "platform/win/named_event.h"

#include <cstdint>

#include "platform/win/futex.h"

namespace vl::win {
namespace {

// The event's memory; every word is little-endian and naturally aligned.
struct EventWords {
    FutexWord state;            // 1 signalled, 0 not
    FutexWord wake;             // changed by every set; waiters on this event sleep on it
    std::uint32_t manualReset;  // 1 manual-reset, 0 auto-reset; fixed when the event is made
    std::uint32_t reserved;
};
static_assert(sizeof(EventWords) == 16);

EventWords& Words(const NamedMemory& memory) {
    return *reinterpret_cast<EventWords*>(memory.data());
}

FutexWord& Word(const NamedMemory& memory) {
    return *reinterpret_cast<FutexWord*>(memory.data());
}

}  // namespace

Result<NamedEvent, LSTATUS> NamedEvent::Create(std::u16string_view name, EventReset reset,
                                               InitialState initial) {
    return Acquire(name, true, reset, initial);
}

Result<NamedEvent, LSTATUS> NamedEvent::Open(std::u16string_view name) {
    return Acquire(name, false, EventReset::Auto, InitialState::NotSet);
}

// The generation word is acquired first, so if that fails the event's own memory is never created.
// Either failure is passed on as its error code.
Result<NamedEvent, LSTATUS> NamedEvent::Acquire(std::u16string_view name, bool create,
                                                EventReset reset, InitialState initial) {
    const auto fileName = NamedObjectFileName(NamedKind::Event, name);
    if (!fileName) return Failure(fileName.error());
    auto generation = NamedMemory::Acquire({.fileName = EventGenerationFileName(),
                                            .size = sizeof(FutexWord),
                                            .minimumSize = sizeof(FutexWord)});
    if (!generation) return Failure(generation.error());
    auto memory = NamedMemory::Acquire({.fileName = *fileName,
                                        .create = create,
                                        .size = sizeof(EventWords),
                                        .minimumSize = sizeof(EventWords),
                                        .initialise = [=](std::byte* data) {
                                            auto& words = *reinterpret_cast<EventWords*>(data);
                                            words.manualReset = reset == EventReset::Manual ? 1 : 0;
                                            words.state.store(initial == InitialState::Set ? 1 : 0);
                                        }});
    if (!memory) return Failure(memory.error());
    return NamedEvent(std::move(*memory), std::move(*generation));
}

bool NamedEvent::IsManualReset() const {
    return Words(memory_).manualReset != 0;
}

// Setting an event that is already set still changes both words, but the state stays 1: two sets
// before a wait release one auto-reset waiter, not two.
void NamedEvent::Set() const {
    auto& words = Words(memory_);
    words.state.store(1);
    // Waiters look at the state after reading these words, so the state goes first.
    words.wake.fetch_add(1);
    // Wakes all waiters even for auto-reset; the exchange in TryTake lets one through and the
    // others find 0.
    FutexWakeAll(words.wake);
    auto& generation = Word(generation_);
    generation.fetch_add(1);
    FutexWakeAll(generation);
}

void NamedEvent::Reset() const {
    Words(memory_).state.store(0);
}

bool NamedEvent::TryTake() const {
    auto& words = Words(memory_);
    if (words.manualReset != 0) return words.state.load() == 1;
    std::uint32_t signalled = 1;
    // Test and clear must be one atomic step, or two waiters could both take the same set.
    return words.state.compare_exchange_strong(signalled, 0);
}

WaitStatus NamedEvent::Wait(Deadline deadline) const {
    return FutexWaitUntil(Words(memory_).wake, deadline, [this] { return TryTake(); })
               ? WaitStatus::Signalled
               : WaitStatus::TimedOut;
}

std::uint32_t NamedEvent::SetCount() const {
    return Words(memory_).wake.load();
}

std::uint32_t NamedEvent::Generation() const {
    return Word(generation_).load();
}

// Read `seen` from Generation() before checking the events; a set that falls between the check and
// this call then ends the wait at once.
bool NamedEvent::WaitForGenerationChange(std::uint32_t seen, Deadline deadline) const {
    auto& generation = Word(generation_);
    return FutexWaitUntil(generation, deadline, [&] { return generation.load() != seen; });
}

// Wakes generation waiters without signalling an event: WaitForGenerationChange returns, while
// WaitForEvents finds nothing to take.
void NamedEvent::TouchGeneration() const {
    auto& generation = Word(generation_);
    generation.fetch_add(1);
    FutexWakeAll(generation);
}

WaitResult WaitForEvents(std::span<const NamedEvent> events, Deadline deadline) {
    if (events.empty()) return {WaitStatus::Failed, 0};
    const std::byte* generation = events.front().generation_.data();
    for (const auto& event : events) {
        // Compares mapped addresses, since the wait sleeps on the first event's word only.
        if (event.generation_.data() != generation) return {WaitStatus::Failed, 0};
    }
    std::size_t fired = 0;
    const bool taken = FutexWaitUntil(Word(events.front().generation_), deadline, [&] {
        // The lowest index wins and only that event is taken: with 1 and 2 set, `fired` is 1 and
        // event 2 stays set.
        for (std::size_t i = 0; i < events.size(); ++i) {
            if (events[i].TryTake()) {
                fired = i;
                return true;
            }
        }
        return false;
    });
    return taken ? WaitResult{WaitStatus::Signalled, fired} : WaitResult{WaitStatus::TimedOut, 0};
}

}  // namespace vl::win
