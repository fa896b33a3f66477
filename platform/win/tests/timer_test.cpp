// Timers on the virtual clock: intervals within the platform's bounds and a loop that sleeps until
// the next tick, ticks only while the thread pumps, never a flood, nested pumps, intervals changed
// from inside their own tick, and timers that end with their window.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/win/message_queue.h"
#include "platform/win/tests/window_fixture.h"
#include "platform/win/window.h"

namespace {

using namespace vl::win;
using namespace std::chrono_literals;
using vl::win::testing::Make;
using vl::win::testing::WindowTest;

// The thread's own message loop (GetMessage and DispatchMessage, as a program's main loop) with
// one thread timer asked for `askedMs`, run until `span` has passed on the virtual clock: when
// the timer ticked, and how many times the loop went to sleep meanwhile.
struct LoopRun {
    std::vector<std::uint32_t> ticks;  // since the start
    std::uint64_t sleeps;
};
LoopRun RunLoopWithOneTimer(std::uint32_t askedMs, std::chrono::milliseconds span) {
    const auto start = Now();
    const std::uint32_t startTick = TickCount();
    const std::uint64_t sleptBefore = MessageWaitSleeps();
    LoopRun run;
    const auto id = SetTimer(0, 0, askedMs, [&](HWND, UINT_PTR, std::uint32_t tick) {
        run.ticks.push_back(tick - startTick);
        if (Now() - start >= span) PostQuitMessage(0);
    });
    MSG msg;
    while (GetMessage(msg))
        DispatchMessage(msg);
    KillTimer(0, id);
    run.sleeps = MessageWaitSleeps() - sleptBefore;
    return run;
}

TEST(Timers, AnIntervalIsHeldWithinThePlatformsBoundsAndTheLoopSleepsUntilItsNextTick) {
    struct Row {
        std::uint32_t askedMs;
        std::uint32_t intervalMs;  // as the timer ticks
        std::chrono::milliseconds span;
        const char* why;
    };
    const Row rows[] = {
        {1, 10, 1000ms, "a keyboard poll designed at 1 ms: 100 ticks a second, not 1000"},
        {0, 10, 100ms, "nothing asked: the minimum"},
        {9, 10, 100ms, "just below the minimum"},
        {10, 10, 100ms, "the minimum itself"},
        {11, 11, 110ms, "above it, as asked"},
        {500, 500, 10'000ms, "the focus tick: two wake-ups a second, however long it waits"},
        {0xFFFFFFFF, 0x7FFFFFFF, 0x7FFFFFFFms, "past the maximum: the maximum (24.8 days)"},
    };
    ScopedVirtualClock clock(VirtualTime::AutoAdvance);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const LoopRun run = RunLoopWithOneTimer(row.askedMs, row.span);
        const auto ticks = static_cast<std::uint32_t>(row.span.count() / row.intervalMs);
        ASSERT_EQ(run.ticks.size(), ticks);
        EXPECT_EQ(run.ticks.front(), row.intervalMs);
        EXPECT_EQ(run.ticks.back(), ticks * row.intervalMs);
        ASSERT_EQ(run.sleeps, ticks) << "one sleep before each tick, never a shorter poll";
    }
}

TEST(Timers, ATimerTicksOnlyWhileTheThreadPumpsAndOnceForIntervalsMissed) {
    ScopedVirtualClock clock;
    int ticks = 0;
    const auto id = SetTimer(0, 0, 10, [&](HWND, UINT_PTR, std::uint32_t) { ++ticks; });
    clock->Advance(1000ms);  // a second in which the thread does not pump
    DoEvents();
    EXPECT_EQ(ticks, 1) << "one tick, not one per interval missed";
    KillTimer(0, id);
}

TEST(Timers, ATickThatPumpsLetsTheOtherTimersTickOnceEach) {
    ScopedVirtualClock clock;
    std::vector<std::string> ticks;
    int depth = 0;
    UINT_PTR fast = 0;
    const auto slow = SetTimer(0, 0, 50, [&](HWND, UINT_PTR, std::uint32_t) {
        ticks.push_back("slow at depth " + std::to_string(depth));
    });
    fast = SetTimer(0, 0, 10, [&](HWND, UINT_PTR, std::uint32_t) {
        ticks.push_back("fast at depth " + std::to_string(depth));
        if (depth++ == 0) {
            clock->Advance(100ms);  // both are due again while the handler runs
            DoEvents();             // a handler that pumps
        }
        --depth;
    });
    clock->Advance(10ms);
    DoEvents();
    EXPECT_EQ(ticks,
              (std::vector<std::string>{"fast at depth 0", "fast at depth 1", "slow at depth 1"}));
    KillTimer(0, fast);
    KillTimer(0, slow);
}

class WindowTimers : public WindowTest {
protected:
    WindowTimers() : WindowTest({WM_TIMER}) {}
};

TEST_F(WindowTimers, AnIntervalChangedInsideItsOwnTickTakesOverFromThere) {
    ScopedVirtualClock clock(VirtualTime::AutoAdvance);
    const std::uint32_t start = TickCount();
    std::vector<std::uint32_t> at;  // since the start
    RegisterClass({u"Retimed", [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                       if (m != WM_TIMER) return DefWindowProc(h, m, w, l);
                       at.push_back(TickCount() - start);
                       if (at.size() == 1) SetTimer(h, w, 300);
                       return 0;
                   }});
    const HWND w = CreateWindow({.className = u"Retimed"});
    EXPECT_EQ(SetTimer(w, 7, 100), 7u);
    PumpMessagesFor(1000ms);
    EXPECT_EQ(at, (std::vector<std::uint32_t>{100, 400, 700, 1000}));

    // A thread timer is replaced through its id in the same way.
    std::vector<std::uint32_t> threadTicks;
    UINT_PTR id = 0;
    TimerProc proc = [&](HWND, UINT_PTR, std::uint32_t tick) {
        threadTicks.push_back(tick - start);
        if (threadTicks.size() == 1) {
            EXPECT_EQ(SetTimer(0, id, 250, proc), id);
        }
    };
    id = SetTimer(0, 0, 100, proc);
    PumpMessagesFor(600ms);
    EXPECT_EQ(threadTicks, (std::vector<std::uint32_t>{1100, 1350, 1600}));
    KillTimer(0, id);
    DestroyWindow(w);
    UnregisterClass(u"Retimed");
}

TEST_F(WindowTimers, TimersBelongToTheirWindowsThreadAndEndWithTheWindow) {
    ScopedVirtualClock clock;
    const HWND w = Make({u"timed"});
    EXPECT_EQ(SetTimer(w, 1, 10), 1u);
    clock->Advance(10ms);
    MSG msg;
    ASSERT_TRUE(PeekMessage(msg, false)) << "its WM_TIMER waits";
    EXPECT_TRUE(KillTimer(w, 1));
    EXPECT_FALSE(PeekMessage(msg, false)) << "and goes with the timer";
    EXPECT_FALSE(KillTimer(w, 1));

    SetTimer(w, 2, 10);
    std::thread([w] { EXPECT_EQ(SetTimer(w, 3, 10), 0u) << "another thread's window"; }).join();
    DestroyWindow(w);
    EXPECT_FALSE(KillTimer(w, 2)) << "destroying the window killed it";
    EXPECT_EQ(SetTimer(w, 4, 10), 0u);
}

}  // namespace
