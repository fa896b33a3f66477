#include "platform/win/clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/testing/advance_until.h"
#include "platform/win/message_queue.h"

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

// The wait of `thread` blocked on `clock` now, if it blocks.
std::optional<VirtualClock::BlockedWait> WaitOf(VirtualClock& clock, ThreadId thread) {
    for (const auto& wait : clock.BlockedWaits())
        if (wait.thread == thread) return wait;
    return std::nullopt;
}

TEST(Clock, VirtualTimeWakesWaitersOnlyWhenAdvanced) {
    ScopedVirtualClock clock;
    std::atomic<bool> woke{false};
    const auto wakeAt = Now() + 100ms;  // fixed here, whenever the thread gets to run
    vl::testing::Aside sleeper(*clock, [&] {
        SleepUntil(wakeAt);
        woke = true;
    });
    // Each time the sleeper has seen the time as it stands, it still sleeps, until its end.
    ASSERT_TRUE(vl::testing::BlocksAtTheTime(*clock, sleeper));
    const auto wait = WaitOf(*clock, sleeper.thread());
    ASSERT_TRUE(wait);
    EXPECT_EQ(wait->until, wakeAt);
    clock->Advance(99ms);
    ASSERT_TRUE(vl::testing::BlocksAtTheTime(*clock, sleeper));
    EXPECT_FALSE(woke);
    clock->Advance(1ms);
    EXPECT_FALSE(vl::testing::BlocksAtTheTime(*clock, sleeper));
    EXPECT_TRUE(woke);
    EXPECT_FALSE(WaitOf(*clock, sleeper.thread())) << "a wait that ended is not listed";
}

// A wait outside WaitUntil is listed from its first block to its end, current until time moves.
TEST(Clock, AClockWaitIsListedFromItsFirstBlockToItsEnd) {
    ScopedVirtualClock clock;
    const auto until = Now() + 5s;
    {
        ClockWait listed;
        EXPECT_FALSE(WaitOf(*clock, CurrentThreadId())) << "not before it blocks";
        listed.Blocks(Now(), until);
        auto wait = WaitOf(*clock, CurrentThreadId());
        ASSERT_TRUE(wait);
        EXPECT_EQ(wait->until, until);
        EXPECT_TRUE(wait->current);
        clock->Advance(1ms);
        wait = WaitOf(*clock, CurrentThreadId());
        ASSERT_TRUE(wait);
        EXPECT_FALSE(wait->current) << "it has not looked at the time since it moved";
        listed.Blocks(Now(), until);
        EXPECT_TRUE(WaitOf(*clock, CurrentThreadId())->current);
    }
    EXPECT_TRUE(clock->BlockedWaits().empty());
    // Nothing waits: a watcher gives up at its bound.
    EXPECT_FALSE(clock->AwaitBlockedWaits([](const auto& waits) { return !waits.empty(); }, 1ms));
}

// How long a wait of `bound` lasted, by the time it saw at its last look (at its end): whatever
// its thread does after the wait is no longer listed, so the helpers cannot hold time for it.
Millis LastLook(Millis bound) {
    std::mutex m;
    std::condition_variable cv;
    std::unique_lock lock(m);
    const auto start = Now();
    TimePoint seen;
    WaitUntil(cv, lock, start + bound, [&] {
        seen = Now();
        return false;
    });
    return std::chrono::duration_cast<Millis>(seen - start);
}

// The helper moves time only once the thread it drives waits, however late that thread gets
// there, and stops at the end of every wait on its way: each wait sees exactly its own end.
TEST(Clock, DrivenTimeMovesOnlyWhileTheWaitersBlockAndStopsAtEachEnd) {
    ScopedVirtualClock clock;
    vl::testing::Aside shorter(*clock, [] { return LastLook(300ms); });
    ASSERT_TRUE(vl::testing::BlocksAtTheTime(*clock, shorter));
    const auto started = Now();
    vl::testing::Aside longer(*clock, [] { return LastLook(1000ms); });
    ASSERT_TRUE(vl::testing::AdvanceUntilReady(*clock, 250ms, longer));
    EXPECT_EQ(longer.get(), 1000ms);
    EXPECT_EQ(Now() - started, 1000ms);
    EXPECT_EQ(shorter.get(), 300ms) << "the clock stopped at the shorter wait's end";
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
