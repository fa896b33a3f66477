// The animation's timer: a thread timer of the window system on the layer's clock, ticking on
// the thread that started it while that thread pumps messages. It stands where the pop-ups
// once used an outside timer object, with the same start, stop and Refresh.
#pragma once

#include <cstdint>
#include <functional>

namespace vl::vlpopup {

class TickTimer {
public:
    explicit TickTimer(std::function<void()> refresh) : refresh_(std::move(refresh)) {}
    ~TickTimer() { Stop(); }
    TickTimer(const TickTimer&) = delete;
    TickTimer& operator=(const TickTimer&) = delete;

    // Starts ticking every `intervalMs` (at least 1 ms); false when the timer cannot be set.
    bool Start(std::int32_t intervalMs);
    void Stop();
    bool Running() const { return id_ != 0; }

private:
    std::function<void()> refresh_;
    std::uintptr_t id_ = 0;
};

}  // namespace vl::vlpopup
