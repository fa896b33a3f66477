// Named events shared by the processes of the user: auto-reset (a set releases at most one
// waiter and stays set while nobody waits) or manual-reset (stays set until reset). One can wait on
// one event or on several at once, with a time-out on the layer's clock; nothing busy-waits.
// docs/named-objects.md gives the memory layout and the wake protocol, for peers.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/base/hresult.h"
#include "platform/base/result.h"
#include "platform/win/clock.h"
#include "platform/win/named_memory.h"
#include "platform/win/wait_status.h"

namespace vl::win {

// Whether a set event stays set until reset (Manual) or is reset by the one wait it releases.
enum class EventReset { Auto, Manual };
// Whether a new event starts set.
enum class InitialState { NotSet, Set };

class NamedEvent {
public:
    // Creates the event, or opens it when it exists (then AlreadyExisted(), and the event keeps
    // its own kind and state). Fails with the platform's error (ERROR_INVALID_NAME, ...).
    static Result<NamedEvent, LSTATUS> Create(std::u16string_view name, EventReset reset,
                                              InitialState initial);
    // Opens an event that some process holds; fails with ERROR_FILE_NOT_FOUND when there is none.
    static Result<NamedEvent, LSTATUS> Open(std::u16string_view name);

    bool AlreadyExisted() const { return !memory_.created(); }
    bool IsManualReset() const;

    void Set() const;
    void Reset() const;
    // Signalled (an auto-reset event is reset by it) or TimedOut.
    WaitStatus Wait(Deadline deadline) const;

    // Watching without taking, for waiters that must each see every set (a broadcast) rather
    // than compete for it. SetCount is how many times the event has been set (wrapping);
    // Generation is the namespace's word that every set of any event changes.
    // WaitForGenerationChange sleeps until the generation differs from `seen` (true) or the
    // deadline passes (false); TouchGeneration changes it and wakes every such sleeper without
    // setting anything, so a watcher can be made to look again.
    std::uint32_t SetCount() const;
    std::uint32_t Generation() const;
    bool WaitForGenerationChange(std::uint32_t seen, Deadline deadline) const;
    void TouchGeneration() const;

private:
    friend WaitResult WaitForEvents(std::span<const NamedEvent> events, Deadline deadline);
    static Result<NamedEvent, LSTATUS> Acquire(std::u16string_view name, bool create,
                                               EventReset reset, InitialState initial);
    NamedEvent(NamedMemory memory, NamedMemory generation)
        : memory_(std::move(memory)), generation_(std::move(generation)) {}
    bool TryTake() const;

    NamedMemory memory_;
    NamedMemory generation_;  // the namespace's word that every set changes
};

// Waits until one of the events is signalled and answers the lowest index among those signalled
// (taking that one only, when it is auto-reset), or TimedOut. Failed for an empty list or events
// of different machine roots.
WaitResult WaitForEvents(std::span<const NamedEvent> events, Deadline deadline);

}  // namespace vl::win
