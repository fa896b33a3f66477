#include "platform/win/clock.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <ctime>
#include <map>
#include <optional>
#include <set>
#include <thread>

namespace vl::win {
namespace {

class RealClock final : public Clock {
public:
    TimePoint Now() const override { return std::chrono::steady_clock::now(); }
    WallTime WallNow() const override { return std::chrono::system_clock::now(); }
};

std::mutex gClockMutex;
std::shared_ptr<Clock> gClock;  // guarded by gClockMutex; null = the real clock

// The ends of the waits for other processes' answers now under way, on any thread.
std::mutex gAwaitedMutex;
std::multiset<TimePoint> gAwaited;

std::optional<TimePoint> EarliestAwaitedAnswer() {
    std::lock_guard lock(gAwaitedMutex);
    if (gAwaited.empty()) return std::nullopt;
    return *gAwaited.begin();
}

// The calling thread as CurrentThreadId (message_queue.h) names it; the clock is built into
// programs without the message queues too.
ThreadId CallingThread() {
    static thread_local const ThreadId id = static_cast<ThreadId>(::syscall(SYS_gettid));
    return id;
}

RealClock& Real() {
    // Never destroyed: a thread that still runs while the process ends (a watcher, a worker) may
    // ask the time after static objects are gone.
    static RealClock* const real = new RealClock;
    return *real;
}

// A clock pinned for the duration of a call, so that a concurrent SetClock cannot free it.
std::shared_ptr<Clock> Pinned() {
    std::lock_guard lock(gClockMutex);
    return gClock;
}

}  // namespace

struct VirtualClock::State {
    mutable std::mutex mutex;
    // Held while listeners run, so that a removed listener is never called afterwards.
    std::recursive_mutex dispatch;
    TimePoint now;
    WallTime wallAtStart;
    TimePoint start;
    bool autoAdvance;
    bool holdForAnswers = false;
    Clock::ListenerId nextId = 1;
    std::map<Clock::ListenerId, std::function<void()>> listeners;
    // The waits blocked now, by thread: what each saw of the time, and its end.
    struct Blocked {
        TimePoint seen;
        Deadline until;
    };
    std::map<ThreadId, Blocked> blocked;
    // Counts every change AwaitBlockedWaits looks again for (a wait blocking or waking, time
    // moving, LookAgain); `changed` is signalled with it.
    std::uint64_t changes = 0;
    mutable std::condition_variable changed;

    void ChangedLocked() {
        ++changes;
        changed.notify_all();
    }
};

namespace {

// The first moment at or after `from` whose 32-bit tick count is `tick`.
TimePoint AtOrAfter(TimePoint from, std::uint32_t tick) {
    constexpr std::int64_t kWrap = std::int64_t{1} << 32;
    const auto fromMs = std::chrono::ceil<Millis>(from.time_since_epoch()).count();
    const std::int64_t ahead = (std::int64_t{tick} - fromMs % kWrap + kWrap) % kWrap;
    return TimePoint(Millis(fromMs + ahead));
}

}  // namespace

VirtualClock::VirtualClock(VirtualTime mode) : state_(std::make_shared<State>()) {
    state_->now = vl::win::Now();
    state_->start = state_->now;
    state_->wallAtStart = vl::win::WallNow();
    state_->autoAdvance = mode == VirtualTime::AutoAdvance;
}

VirtualClock::VirtualClock(StartTick start, VirtualTime mode) : VirtualClock(mode) {
    state_->now = AtOrAfter(state_->now, start.tick);
    state_->start = state_->now;  // the wall clock goes on from where it stands
}

TimePoint VirtualClock::Now() const {
    std::lock_guard lock(state_->mutex);
    return state_->now;
}

WallTime VirtualClock::WallNow() const {
    std::lock_guard lock(state_->mutex);
    return state_->wallAtStart +
           std::chrono::duration_cast<WallTime::duration>(state_->now - state_->start);
}

Clock::ListenerId VirtualClock::AddAdvanceListener(std::function<void()> f) {
    std::lock_guard lock(state_->mutex);
    const auto id = state_->nextId++;
    state_->listeners.emplace(id, std::move(f));
    return id;
}

void VirtualClock::RemoveAdvanceListener(ListenerId id) {
    std::lock_guard dispatching(state_->dispatch);
    std::lock_guard lock(state_->mutex);
    state_->listeners.erase(id);
}

void VirtualClock::Advance(Millis by) {
    AdvanceTo(Now() + by);
}

void VirtualClock::AdvanceTo(TimePoint t) {
    std::lock_guard dispatching(state_->dispatch);
    std::map<ListenerId, std::function<void()>> listeners;
    {
        std::lock_guard lock(state_->mutex);
        if (t > state_->now) state_->now = t;
        listeners = state_->listeners;
        state_->ChangedLocked();
    }
    for (auto& [id, f] : listeners)
        f();
}

void VirtualClock::SetAutoAdvance(bool on) {
    std::lock_guard lock(state_->mutex);
    state_->autoAdvance = on;
}

void VirtualClock::HoldForAnswers(bool on) {
    {
        std::lock_guard lock(state_->mutex);
        state_->holdForAnswers = on;
    }
    AdvanceTo(Now());  // time stays; the waits held back look again
}

bool VirtualClock::SkipIdleTimeTo(TimePoint t) {
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->autoAdvance) return false;
        if (state_->holdForAnswers) {
            if (const auto awaited = EarliestAwaitedAnswer(); awaited && t >= *awaited) {
                // As far as just before the awaited end, and no further.
                const TimePoint shortOfIt = *awaited - Millis(1);
                if (shortOfIt <= state_->now) return false;
                t = shortOfIt;
            }
        }
    }
    AdvanceTo(t);
    return true;
}

std::vector<VirtualClock::BlockedWait> VirtualClock::BlockedWaits() const {
    std::lock_guard lock(state_->mutex);
    std::vector<BlockedWait> waits;
    for (const auto& [thread, blocked] : state_->blocked)
        waits.push_back({thread, blocked.until, blocked.seen >= state_->now});
    return waits;
}

bool VirtualClock::AwaitBlockedWaits(const BlockedWaitsSettled& settled,
                                     std::chrono::steady_clock::duration realBound) const {
    const auto realUntil = std::chrono::steady_clock::now() + realBound;
    for (;;) {
        std::uint64_t looked;
        {
            std::lock_guard lock(state_->mutex);
            looked = state_->changes;
        }
        // Asked without the clock's lock: `settled` may ask the clock or the threads it watches.
        if (settled(BlockedWaits())) return true;
        std::unique_lock lock(state_->mutex);
        if (!state_->changed.wait_until(lock, realUntil,
                                        [&] { return state_->changes != looked; })) {
            lock.unlock();
            return settled(BlockedWaits());
        }
    }
}

void VirtualClock::LookAgain() {
    std::lock_guard lock(state_->mutex);
    state_->ChangedLocked();
}

void VirtualClock::WaitBlocks(TimePoint seen, Deadline until) {
    std::lock_guard lock(state_->mutex);
    state_->blocked[CallingThread()] = {seen, until};
    state_->ChangedLocked();
}

void VirtualClock::WaitEnds() {
    std::lock_guard lock(state_->mutex);
    state_->blocked.erase(CallingThread());
    state_->ChangedLocked();
}

ClockWait::ClockWait() : clock_(Pinned()) {}

void ClockWait::Blocks(TimePoint seen, Deadline until) {
    if (!clock_) return;
    clock_->WaitBlocks(seen, until);
    blocked_ = true;
}

ClockWait::~ClockWait() {
    if (blocked_) clock_->WaitEnds();
}

AwaitingAnswer::AwaitingAnswer(TimePoint until) : until_(until) {
    std::lock_guard lock(gAwaitedMutex);
    gAwaited.insert(until_);
}

AwaitingAnswer::~AwaitingAnswer() {
    std::lock_guard lock(gAwaitedMutex);
    gAwaited.erase(gAwaited.find(until_));
}

Clock& CurrentClock() {
    // The installed clock stays alive as long as it is installed; callers use it briefly.
    std::lock_guard lock(gClockMutex);
    return gClock ? *gClock : static_cast<Clock&>(Real());
}

void SetClock(std::shared_ptr<Clock> clock) {
    std::lock_guard lock(gClockMutex);
    gClock = std::move(clock);
}

ScopedVirtualClock::ScopedVirtualClock(VirtualTime mode)
    : replaced_(Pinned()), clock_(std::make_shared<VirtualClock>(mode)) {
    SetClock(clock_);
}

ScopedVirtualClock::ScopedVirtualClock(StartTick start, VirtualTime mode)
    : replaced_(Pinned()), clock_(std::make_shared<VirtualClock>(start, mode)) {
    SetClock(clock_);
}

ScopedVirtualClock::~ScopedVirtualClock() {
    SetClock(std::move(replaced_));
}

TimePoint Now() {
    auto c = Pinned();
    return c ? c->Now() : Real().Now();
}

WallTime WallNow() {
    auto c = Pinned();
    return c ? c->WallNow() : Real().WallNow();
}

std::uint32_t TickCount() {
    const auto ms = std::chrono::duration_cast<Millis>(Now().time_since_epoch()).count();
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms));
}

LocalDateTime ToLocal(WallTime t) {
    const std::time_t secs = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    localtime_r(&secs, &tm);
    const auto ms = std::chrono::duration_cast<Millis>(t.time_since_epoch()).count() % 1000;
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
            tm.tm_min,         tm.tm_sec,     int(ms),    tm.tm_wday};
}

LocalDateTime LocalNow() {
    return ToLocal(WallNow());
}

Deadline DeadlineAfter(std::optional<Millis> timeout) {
    if (!timeout) return std::nullopt;
    return Now() + *timeout;
}

Deadline DeadlineAfterMs(std::uint32_t ms) {
    if (ms == INFINITE) return std::nullopt;
    return Now() + Millis(ms);
}

namespace {

class ConditionWaiter final : public Waiter {
public:
    explicit ConditionWaiter(std::condition_variable& cv) : cv_(cv) {}
    void Block(std::unique_lock<std::mutex>& lock, Deadline until) override {
        if (until)
            cv_.wait_until(lock, *until);
        else
            cv_.wait(lock);
    }
    void Wake() override { cv_.notify_all(); }

private:
    std::condition_variable& cv_;
};

}  // namespace

bool WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, Deadline deadline,
               const std::function<bool()>& ready) {
    ConditionWaiter waiter(cv);
    return WaitUntil(waiter, lock, deadline, ready);
}

bool WaitUntil(Waiter& waiter, std::unique_lock<std::mutex>& lock, Deadline deadline,
               const std::function<bool()>& ready) {
    auto clock = Pinned();
    if (!clock || !clock->IsVirtual()) {
        for (;;) {
            if (ready()) return true;
            if (deadline && std::chrono::steady_clock::now() >= *deadline) return false;
            waiter.Block(lock, deadline);
        }
    }
    // Virtual time: block without a real time-out and let every advance wake us to look again.
    // The listener takes the waiter's mutex before waking it, so an advance cannot slip between
    // our check of the time and the wait.
    std::mutex* m = lock.mutex();
    const auto id = clock->AddAdvanceListener([&waiter, m] {
        std::lock_guard relock(*m);
        waiter.Wake();
    });
    // Listed by the clock from its first block to its end, so that a test moving time waits
    // for it to look again after each advance (Clock::WaitBlocks).
    bool blocked = false;
    bool result;
    for (;;) {
        if (ready()) {
            result = true;
            break;
        }
        const TimePoint seen = clock->Now();
        if (deadline && seen >= *deadline) {
            result = false;
            break;
        }
        if (deadline) {
            lock.unlock();
            const bool skipped = clock->SkipIdleTimeTo(*deadline);
            lock.lock();
            // What we wait for, or an advance of the clock, may have come while the lock was let
            // go, its wake-up with nobody waiting: look again before waiting.
            if (skipped || ready()) continue;
            if (clock->Now() != seen) continue;
        }
        // From here an advance must take the lock to wake us, so it cannot be missed.
        clock->WaitBlocks(seen, deadline);
        blocked = true;
        waiter.Block(lock, std::nullopt);
    }
    if (blocked) clock->WaitEnds();
    lock.unlock();
    clock->RemoveAdvanceListener(id);
    lock.lock();
    return result;
}

void SleepUntil(TimePoint t) {
    auto clock = Pinned();
    if (!clock || !clock->IsVirtual()) {
        std::this_thread::sleep_until(t);
        return;
    }
    std::mutex m;
    std::condition_variable cv;
    std::unique_lock lock(m);
    WaitUntil(cv, lock, t, [] { return false; });
}

void Sleep(Millis duration) {
    SleepUntil(Now() + duration);
}

}  // namespace vl::win
