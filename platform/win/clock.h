// The layer's one clock. Every timer, wait and sleep of the layer reads it, so a test can swap in
// a virtual clock and drive timer behaviour without sleeping.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace vl::win {

using Millis = std::chrono::milliseconds;
using TimePoint = std::chrono::steady_clock::time_point;
using WallTime = std::chrono::system_clock::time_point;
// A deadline of nullopt waits for ever.
using Deadline = std::optional<TimePoint>;

class Clock {
public:
    virtual ~Clock() = default;
    virtual TimePoint Now() const = 0;
    virtual WallTime WallNow() const = 0;
    virtual bool IsVirtual() const { return false; }

    // Virtual clocks call these listeners (on the advancing thread) whenever time moves, so that
    // waits blocked on something else than the clock look at the time again. Real clocks never do.
    using ListenerId = std::uint64_t;
    virtual ListenerId AddAdvanceListener(std::function<void()>) { return 0; }
    virtual void RemoveAdvanceListener(ListenerId) {}

    // Called by a waiter that has nothing to do before `deadline`: a virtual clock in auto-advance
    // mode jumps there and answers true; everything else answers false and the waiter blocks.
    virtual bool SkipIdleTimeTo(TimePoint) { return false; }
};

// How a virtual clock moves: only when the test advances it, or also by itself to the deadline of
// a waiter when nothing else is to be done (waits then pass at once, in order).
enum class VirtualTime { Manual, AutoAdvance };

// A virtual clock's chosen start, for the tests of the 32-bit tick's wrapping: the clock starts at
// the first moment, at or after the time of the clock in use, whose tick count is `tick`. Such a
// clock moves time forward when it is installed (up to 49.7 days): what the process timed before
// (a deadline, a thread's last pump) has run out then.
struct StartTick {
    std::uint32_t tick;
};

class VirtualClock : public Clock {
public:
    // Starts where the clock in use stands (the real one, unless a test installed another), so
    // that installing it moves no time: deadlines and "last seen" times taken before stay as far
    // off as they were, whatever the machine's uptime.
    explicit VirtualClock(VirtualTime mode = VirtualTime::Manual);
    explicit VirtualClock(StartTick start, VirtualTime mode = VirtualTime::Manual);

    TimePoint Now() const override;
    WallTime WallNow() const override;
    bool IsVirtual() const override { return true; }
    ListenerId AddAdvanceListener(std::function<void()> f) override;
    void RemoveAdvanceListener(ListenerId id) override;
    bool SkipIdleTimeTo(TimePoint t) override;

    void Advance(Millis by);
    void AdvanceTo(TimePoint t);
    void SetAutoAdvance(bool on);
    // While on, auto-advance stops short of the end of every wait for another process's answer
    // (AwaitingAnswer below): such a wait ends by its answer, which comes in real time, and not
    // by its bound. Any wait that would reach past that end waits too, until the answer has come
    // (a thread that sleeps past the end of its own awaited wait waits until the hold goes). Off
    // by default; turning it off wakes the waits it held back.
    void HoldForAnswers(bool on);

private:
    struct State;
    std::shared_ptr<State> state_;
};

// A wait for another process's answer (a peer on a socket), from construction to destruction,
// bounded by `until` on the layer's clock. Only a virtual clock that holds for answers takes
// notice (VirtualClock::HoldForAnswers); the code that waits behaves the same either way.
class AwaitingAnswer {
public:
    explicit AwaitingAnswer(TimePoint until);
    ~AwaitingAnswer();
    AwaitingAnswer(const AwaitingAnswer&) = delete;
    AwaitingAnswer& operator=(const AwaitingAnswer&) = delete;

private:
    TimePoint until_;
};

// The clock in use; the real monotonic clock unless a test installed another.
Clock& CurrentClock();
void SetClock(std::shared_ptr<Clock> clock);  // nullptr restores the real clock

// Installs a virtual clock for the lifetime of the object, then puts back the clock it replaced.
// Starts where the replaced clock stands unless given a StartTick.
class ScopedVirtualClock {
public:
    explicit ScopedVirtualClock(VirtualTime mode = VirtualTime::Manual);
    explicit ScopedVirtualClock(StartTick start, VirtualTime mode = VirtualTime::Manual);
    ~ScopedVirtualClock();
    ScopedVirtualClock(const ScopedVirtualClock&) = delete;
    ScopedVirtualClock& operator=(const ScopedVirtualClock&) = delete;
    VirtualClock& operator*() { return *clock_; }
    VirtualClock* operator->() { return clock_.get(); }

private:
    std::shared_ptr<Clock> replaced_;
    std::shared_ptr<VirtualClock> clock_;
};

TimePoint Now();
// Milliseconds since an arbitrary start, 32 bits, wrapping about every 49.7 days.
std::uint32_t TickCount();
WallTime WallNow();

struct LocalDateTime {
    int year, month, day, hour, minute, second, millisecond;
    int dayOfWeek;  // 0 = Sunday
};
LocalDateTime LocalNow();
LocalDateTime ToLocal(WallTime t);

Deadline DeadlineAfter(std::optional<Millis> timeout);  // nullopt = infinite
// Infinite time-out as the platform spells it.
constexpr std::uint32_t INFINITE = 0xFFFFFFFFu;
Deadline DeadlineAfterMs(std::uint32_t ms);  // INFINITE = for ever

void Sleep(Millis duration);
void SleepUntil(TimePoint t);

// Waits on `cv` (whose mutex `lock` holds) until `ready()` or the deadline passes on the current
// clock; answers ready(). Works with virtual clocks: time advancing wakes the wait.
bool WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, Deadline deadline,
               const std::function<bool()>& ready);

// What a wait blocks in when it is not a condition variable (a wait on descriptors, say). Block
// lets `lock` go while it blocks and takes it again; it returns when Wake is called, when the real
// time `until` (steady clock) passes, or early for no reason. Wake is called with the mutex held.
class Waiter {
public:
    virtual void Block(std::unique_lock<std::mutex>& lock, Deadline until) = 0;
    virtual void Wake() = 0;

protected:
    ~Waiter() = default;
};
// The same wait as above, blocking in `waiter`.
bool WaitUntil(Waiter& waiter, std::unique_lock<std::mutex>& lock, Deadline deadline,
               const std::function<bool()>& ready);

}  // namespace vl::win
