#include "platform/win/clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using namespace vl::win;
using namespace std::chrono_literals;

TEST(Clock, TickCountWrapsAt32Bits) {
    ScopedVirtualClock clock(0xFFFFFFF0u);
    EXPECT_EQ(TickCount(), 0xFFFFFFF0u);
    clock->Advance(32ms);
    EXPECT_EQ(TickCount(), 0x10u);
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
    ScopedVirtualClock clock(1000, VirtualTime::AutoAdvance);
    const auto before = Now();
    Sleep(5000ms);  // returns at once in real time
    EXPECT_EQ(Now() - before, 5000ms);
}

TEST(Clock, HoldingForAnswersLetsAnAwaitedWaitEndOnlyByItsAnswer) {
    ScopedVirtualClock clock(1000, VirtualTime::AutoAdvance);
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
