// The gate in front of calls that cross threads into something its owner may let go: each call
// enters through the gate and holds a pass while it runs; closing the gate refuses every later
// call and waits until the calls that hold a pass on other threads have returned.
//
//     CallGate gate;  // open
//     // on the event thread:
//     if (const auto pass = gate.Enter()) sink.OnSpeech(word, session);
//     // on the owner's thread, before the sink goes:
//     gate.Close();
//
// What a caller may rely on:
//   - Once Close has returned, no call through the gate runs on another thread, and none starts
//     until Reopen.
//   - Closing from inside a call refuses later calls but does not wait for the call it is made
//     from, which ends as Close returns to it: a call of the closing thread itself (at any
//     depth), or one that waits for the work the closing thread runs (a hop to it through
//     InvokeOnThread or SendMessage, directly or through other threads; see
//     win::WaitsOnCurrentThread).
//   - While Close waits it serves work sent to its thread (win::SendToThread, InvokeOnThread,
//     SendMessage), as a thread waiting for its own call does: a call that hops to the closing
//     thread and waits there (an event handed to a form's thread) is served and ends. Posted
//     messages and timers wait until Close returns.
//   - The wait has no deadline: returning while a call runs would be the very fault the gate is
//     there to prevent. A call that never returns holds Close as it holds its own thread.
//   - The gate must outlive every pass; each pass belongs to the thread that entered.
#pragma once

#include <mutex>
#include <vector>

#include "platform/win/message_types.h"

namespace vl::com {

class CallGate {
public:
    // A call in flight, from Enter until the pass is destroyed; an empty pass (false) was refused.
    class [[nodiscard]] Pass {
    public:
        Pass() = default;
        Pass(Pass&& other) noexcept;
        Pass& operator=(Pass&&) = delete;
        Pass(const Pass&) = delete;
        ~Pass();
        explicit operator bool() const { return gate_ != nullptr; }

    private:
        friend class CallGate;
        explicit Pass(CallGate& gate) : gate_(&gate) {}
        CallGate* gate_ = nullptr;
    };

    enum class State { Open, Closed };
    explicit CallGate(State state = State::Open) : closed_(state == State::Closed) {}
    CallGate(const CallGate&) = delete;
    CallGate& operator=(const CallGate&) = delete;

    // A pass while the gate is open, an empty one once it is closed.
    Pass Enter();
    // Refuses every later call and waits for the calls of other threads (see above).
    void Close();
    // Lets calls in again.
    void Reopen();

private:
    void Leave();
    // Under mutex_: whether a call is running that Close must wait for: one of a thread other
    // than `self` that does not wait on `self`.
    bool OthersInFlightLocked(win::ThreadId self) const;

    mutable std::mutex mutex_;
    bool closed_;
    std::vector<win::ThreadId> calls_;    // the thread of each call in flight
    std::vector<win::ThreadId> closers_;  // threads waiting in Close, woken as calls end
};

}  // namespace vl::com
