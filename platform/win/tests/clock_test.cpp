#include "platform/win/clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace {

using namespace vl::win;
using namespace std::chrono_literals;

TEST(Clock, TickCountWrapsAt32Bits) {
    const auto real = Now();
    ScopedVirtualClock clock(StartTick{0xFFFFFFF0u});
    EXPECT_EQ(TickCount(), 0xFFFFFFF0u);
    EXPECT_GE(Now(), real) << "a chosen start moves time forward, never back";
    EXPECT_LT(Now() - real, Millis(std::int64_t{1} << 32));
    clock->Advance(32ms);
    EXPECT_EQ(TickCount(), 0x10u);
}

// Installing a virtual clock moves no time, whatever the machine's uptime: a deadline taken
// before is as far off after, and taking the clock away again puts back the one it replaced.
TEST(Clock, AVirtualClockStartsWhereTheClockItReplacesStands) {
    const auto real = Now();
    const auto deadline = real + 5s;
    std::optional<ScopedVirtualClock> outer(std::in_place);
    EXPECT_GE(Now(), real);
    EXPECT_LE(Now(), std::chrono::steady_clock::now());
    EXPECT_LE(Now() - real, 1s) << "within the moment it took to install";
    EXPECT_LE(
        TickCount() - static_cast<std::uint32_t>(
                          std::chrono::duration_cast<Millis>(real.time_since_epoch()).count()),
        1000u);
    (*outer)->AdvanceTo(deadline - 1ms);
    const auto outerNow = Now();
    {
        ScopedVirtualClock inner;
        EXPECT_EQ(Now(), outerNow);
        inner->Advance(1h);
    }
    EXPECT_EQ(Now(), outerNow) << "the outer clock is back";
    (*outer)->Advance(1ms);
    EXPECT_EQ(Now(), deadline);
    outer.reset();
    EXPECT_FALSE(CurrentClock().IsVirtual());
}

TEST(Clock, VirtualTimeWakesWaitersOnlyWhenAdvanced) {
    ScopedVirtualClock clock;
    std::atomic<bool> woke{false};
    const auto wakeAt = Now() + 100ms;  // fixed here, whenever the thread gets to run
    std::thread sleeper([&] {
        SleepUntil(wakeAt);
        woke = true;
    });
    std::this_thread::sleep_for(20ms);  // real time passes; virtual time does not
    EXPECT_FALSE(woke);
    clock->Advance(99ms);
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(woke);
    clock->Advance(1ms);
    sleeper.join();
    EXPECT_TRUE(woke);
}

TEST(Clock, AutoAdvanceJumpsIdleWaits) {
    ScopedVirtualClock clock(VirtualTime::AutoAdvance);
    const auto before = Now();
    Sleep(5000ms);  // returns at once in real time
    EXPECT_EQ(Now() - before, 5000ms);
}

TEST(Clock, HoldingForAnswersLetsAnAwaitedWaitEndOnlyByItsAnswer) {
    ScopedVirtualClock clock(VirtualTime::AutoAdvance);
    std::mutex m;
    std::condition_variable cv;
    bool answered = false;
    const auto awaitAnswer = [&](Millis bound) {
        const auto until = Now() + bound;
        AwaitingAnswer awaiting(until);
        std::unique_lock lock(m);
        return WaitUntil(cv, lock, until, [&] { return answered; });
    };
    // Not holding: the bound passes at once.
    EXPECT_FALSE(awaitAnswer(2000ms));

    clock->HoldForAnswers(true);
    const auto start = Now();
    // Time still runs up to just before the end: shorter waits pass.
    std::thread answerer([&] {
        while (Now() < start + 2000ms - 1ms)
            std::this_thread::yield();
        std::lock_guard lock(m);
        answered = true;
        cv.notify_all();
    });
    EXPECT_TRUE(awaitAnswer(2000ms));
    answerer.join();
    EXPECT_EQ(Now() - start, 1999ms);
    Sleep(500ms);  // no answer awaited now: idle time jumps again
    EXPECT_EQ(Now() - start, 2499ms);

    // Letting go of the hold ends a wait that nobody answers.
    answered = false;
    std::thread release([&] {
        while (Now() < start + 2499ms + 999ms)
            std::this_thread::yield();
        clock->HoldForAnswers(false);
    });
    EXPECT_FALSE(awaitAnswer(1000ms));
    release.join();
}

TEST(Clock, WaitUntilReturnsTheConditionOrTimesOut) {
    std::mutex m;
    std::condition_variable cv;
    std::unique_lock lock(m);
    bool flag = false;
    EXPECT_FALSE(WaitUntil(cv, lock, Now() + 5ms, [&] { return flag; }));
    flag = true;
    EXPECT_TRUE(WaitUntil(cv, lock, std::nullopt, [&] { return flag; }));
}

TEST(Clock, LocalDateAndTimeAreSane) {
    const auto t = LocalNow();
    EXPECT_GE(t.year, 2024);
    EXPECT_GE(t.month, 1);
    EXPECT_LE(t.month, 12);
    EXPECT_LE(t.dayOfWeek, 6);
}

}  // namespace
