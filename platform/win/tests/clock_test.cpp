#include "platform/win/clock.h"

#include <gtest/gtest.h>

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
