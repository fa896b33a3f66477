/*
 * Admits calls until the gate is closed, and lets the closer wait for those still running. Enter
 * lists the calling thread once per Pass, or hands out an empty Pass when closed. A Pass that ends
 * removes one entry and wakes the waiting closers.
 */
#include "platform/com/call_gate.h"

#include <algorithm>

#include "platform/win/message_queue.h"

namespace vl::com {

CallGate::Pass::Pass(Pass&& other) noexcept : gate_(std::exchange(other.gate_, nullptr)) {}

CallGate::Pass::~Pass() {
    if (gate_) gate_->Leave();
}

CallGate::Pass CallGate::Enter() {
    std::lock_guard lock(mutex_);
    if (closed_) return Pass();
    calls_.push_back(win::CurrentThreadId());
    return Pass(*this);
}

// The entry is found by thread id, so a Pass has to end on the thread that entered.
void CallGate::Leave() {
    std::vector<win::ThreadId> closers;
    {
        std::lock_guard lock(mutex_);
        const auto it = std::find(calls_.begin(), calls_.end(), win::CurrentThreadId());
        if (it != calls_.end()) calls_.erase(it);
        closers = closers_;
    }
    // Outside the lock: a closer's wait looks at the calls under its queue's lock.
    for (const win::ThreadId closer : closers)
        win::SendToThread(closer, [] {});
}

void CallGate::Close() {
    const win::ThreadId self = win::CurrentThreadId();
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        if (!OthersInFlightLocked(self)) return;
        // Listed under the same lock as the check, so a call that ends later sees this closer and
        // wakes it.
        closers_.push_back(self);
    }
    win::ServeSentWorkUntil(
        [&] {
            std::lock_guard lock(mutex_);
            return !OthersInFlightLocked(self);
        },
        std::nullopt);
    std::lock_guard lock(mutex_);
    closers_.erase(std::find(closers_.begin(), closers_.end(), self));
}

void CallGate::Reopen() {
    std::lock_guard lock(mutex_);
    closed_ = false;
}

bool CallGate::OthersInFlightLocked(win::ThreadId self) const {
    // The closer's own calls cannot end before Close returns, so waiting for them would never
    // finish.
    return std::any_of(calls_.begin(), calls_.end(), [&](win::ThreadId thread) {
        return thread != self && !win::WaitsOnCurrentThread(thread);
    });
}

}  // namespace vl::com
