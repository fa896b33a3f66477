#include "platform/win/message_queue.h"

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <thread>
#include <vector>

#include "platform/win/unique_fd.h"

namespace {

using namespace vl::win;
using namespace std::chrono_literals;

TEST(MessageQueue, PostedMessagesArriveInOrderAndQuitEndsTheLoop) {
    EnsureMessageQueue();
    const auto self = CurrentThreadId();
    std::thread poster([self] {
        for (int i = 0; i < 3; ++i)
            PostThreadMessage(self, WM_USER + i, WPARAM(i), 0);
        PostClosure(self, [] { PostQuitMessage(7); });
    });
    std::vector<UINT> seen;
    MSG msg;
    while (GetMessage(msg)) {
        if (msg.message >= WM_USER) seen.push_back(msg.message);
        DispatchMessage(msg);
    }
    poster.join();
    EXPECT_EQ(seen, (std::vector<UINT>{WM_USER, WM_USER + 1, WM_USER + 2}));
    EXPECT_EQ(msg.wParam, 7u);
}

TEST(MessageQueue, PostingToAThreadWithoutAQueueFails) {
    EXPECT_FALSE(PostThreadMessage(0x7FFFFFF0u, WM_USER, 0, 0));
    EXPECT_FALSE(HasMessageQueue(0x7FFFFFF0u));
}

TEST(MessageQueue, TimersFireOnVirtualTimeWithoutSleeping) {
    ScopedVirtualClock clock(VirtualTime::AutoAdvance);
    const std::uint32_t start = TickCount();
    std::vector<std::uint32_t> ticks;  // since the start
    const auto id = SetTimer(
        0, 0, 500, [&](HWND, UINT_PTR, std::uint32_t tick) { ticks.push_back(tick - start); });
    PumpMessagesFor(1600ms);
    EXPECT_EQ(ticks, (std::vector<std::uint32_t>{500, 1000, 1500}));
    EXPECT_TRUE(KillTimer(0, id));
    EXPECT_FALSE(KillTimer(0, id));
    PumpMessagesFor(1000ms);
    EXPECT_EQ(ticks.size(), 3u);
}

TEST(MessageQueue, OneWmTimerAtATimeWhileTheThreadIsBusy) {
    ScopedVirtualClock clock;
    int fired = 0;
    const auto id = SetTimer(0, 0, 100, [&](HWND, UINT_PTR, std::uint32_t) { ++fired; });
    clock->Advance(1000ms);  // ten intervals pass while nobody pumps
    DoEvents();
    EXPECT_EQ(fired, 1);
    KillTimer(0, id);
}

TEST(MessageQueue, NestedPumpingRunsMessagesPostedDuringAHandler) {
    EnsureMessageQueue();
    const auto self = CurrentThreadId();
    std::vector<int> order;
    PostClosure(self, [&] {
        order.push_back(1);
        PostClosure(self, [&] { order.push_back(2); });
        DoEvents();  // a handler that pumps while it waits
        order.push_back(3);
    });
    DoEvents();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(MessageQueue, QuitTakenByANestedPumpIsLeftForTheOuterLoop) {
    PostQuitMessage(3);
    DoEvents();
    MSG msg;
    ASSERT_TRUE(PeekMessage(msg, true));
    EXPECT_EQ(msg.message, WM_QUIT);
}

TEST(MessageQueue, InvokeOnThreadRunsOnTheOwnerOnlyWhileItPumps) {
    std::promise<ThreadId> ownerId;
    std::atomic<bool> pumping{false}, stop{false};
    std::atomic<ThreadId> ranOn{0};
    std::thread owner([&] {
        EnsureMessageQueue();
        ownerId.set_value(CurrentThreadId());
        std::this_thread::sleep_for(50ms);  // busy, not pumping
        pumping = true;
        PumpUntil([&] { return stop.load(); }, std::nullopt);
    });
    const ThreadId target = ownerId.get_future().get();
    bool sawPumping = false;
    EXPECT_TRUE(InvokeOnThread(target, [&] {
        ranOn = CurrentThreadId();
        sawPumping = pumping;
    }));
    EXPECT_EQ(ranOn, target);
    EXPECT_TRUE(sawPumping);
    InvokeOnThread(target, [&] { stop = true; });
    owner.join();
}

TEST(MessageQueue, CallsBackIntoTheCallerWhileItWaitsDoNotDeadlock) {
    EnsureMessageQueue();
    const ThreadId caller = CurrentThreadId();
    std::atomic<bool> stop{false};
    std::promise<ThreadId> ownerId;
    std::thread owner([&] {
        EnsureMessageQueue();
        ownerId.set_value(CurrentThreadId());
        PumpUntil([&] { return stop.load(); }, std::nullopt);
    });
    const ThreadId target = ownerId.get_future().get();
    ThreadId callbackOn = 0;
    InvokeOnThread(target,
                   [&] { InvokeOnThread(caller, [&] { callbackOn = CurrentThreadId(); }); });
    EXPECT_EQ(callbackOn, caller);
    InvokeOnThread(target, [&] { stop = true; });
    owner.join();
}

// Work run for another thread knows who waits for it: its caller, and through a chain of calls
// every thread waiting further back; once the work has returned, nobody.
TEST(MessageQueue, InvokedWorkKnowsWhichThreadsWaitOnIt) {
    EnsureMessageQueue();
    const ThreadId first = CurrentThreadId();
    std::atomic<bool> stop{false};
    const auto pumping = [&](std::promise<ThreadId>& id) {
        return std::thread([&] {
            EnsureMessageQueue();
            id.set_value(CurrentThreadId());
            PumpUntil([&] { return stop.load(); }, std::nullopt);
        });
    };
    std::promise<ThreadId> middleId, lastId;
    std::thread middleThread = pumping(middleId), lastThread = pumping(lastId);
    const ThreadId middle = middleId.get_future().get(), last = lastId.get_future().get();

    bool direct = false, unrelated = true, chained = false, afterwards = true;
    InvokeOnThread(middle, [&] {
        direct = WaitsOnCurrentThread(first);
        unrelated = WaitsOnCurrentThread(last);
        InvokeOnThread(
            last, [&] { chained = WaitsOnCurrentThread(first) && WaitsOnCurrentThread(middle); });
    });
    InvokeOnThread(last, [&] { afterwards = WaitsOnCurrentThread(middle); });
    EXPECT_TRUE(direct);
    EXPECT_FALSE(unrelated);
    EXPECT_TRUE(chained);
    EXPECT_FALSE(afterwards);
    EXPECT_FALSE(WaitsOnCurrentThread(middle));
    stop = true;
    InvokeOnThread(middle, [] {});
    InvokeOnThread(last, [] {});
    middleThread.join();
    lastThread.join();
}

TEST(MessageQueue, InvokeFailsWhenTheOwnerEndsWithoutRunningIt) {
    std::promise<ThreadId> ownerId;
    std::promise<void> release;
    std::thread owner([&] {
        EnsureMessageQueue();
        ownerId.set_value(CurrentThreadId());
        release.get_future().wait();  // ends without ever pumping
    });
    const ThreadId target = ownerId.get_future().get();
    std::thread releaser([&] {
        std::this_thread::sleep_for(20ms);
        release.set_value();
    });
    EXPECT_FALSE(InvokeOnThread(target, [] { FAIL() << "must not run"; }));
    owner.join();
    releaser.join();
}

TEST(MessageQueue, ExceptionsOfInvokedWorkReachTheCaller) {
    std::promise<ThreadId> ownerId;
    std::atomic<bool> stop{false};
    std::thread owner([&] {
        EnsureMessageQueue();
        ownerId.set_value(CurrentThreadId());
        PumpUntil([&] { return stop.load(); }, std::nullopt);
    });
    const ThreadId target = ownerId.get_future().get();
    EXPECT_THROW(InvokeOnThread(target, [] { throw std::runtime_error("x"); }), std::runtime_error);
    InvokeOnThread(target, [&] { stop = true; });
    owner.join();
}

// A pipe whose read end a thread watches from its message waits.
struct WatchedPipe {
    WatchedPipe() {
        int ends[2];
        EXPECT_EQ(::pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
        read.reset(ends[0]);
        write.reset(ends[1]);
    }
    void Write() { EXPECT_EQ(::write(write.get(), "x", 1), 1); }
    UniqueFd read, write;
};

TEST(MessageQueue, ADescriptorIsWatchedByItsOwnersWaitsOnceUntilArmedAgain) {
    WatchedPipe pipe;
    std::vector<ThreadId> ranOn;
    const auto watched =
        WatchDescriptor(pipe.read.get(), EPOLLIN, [&](std::uint64_t, std::uint32_t events) {
            EXPECT_TRUE(events & EPOLLIN);
            ranOn.push_back(CurrentThreadId());
        });
    ASSERT_TRUE(watched);
    const std::uint64_t registration = *watched;
    ASSERT_NE(registration, 0u);
    // Ready before the owner looks: a look for messages that waits for none finds it.
    std::thread([&] { pipe.Write(); }).join();
    DoEvents();
    EXPECT_EQ(ranOn, std::vector<ThreadId>{CurrentThreadId()});
    // Still readable, but reported once until armed again.
    DoEvents();
    EXPECT_EQ(ranOn.size(), 1u);
    // Ready while the owner waits: the wait itself wakes.
    ArmDescriptor(registration, pipe.read.get(), EPOLLIN);
    char byte;
    ASSERT_EQ(::read(pipe.read.get(), &byte, 1), 1);
    std::thread writer([&] { pipe.Write(); });
    EXPECT_TRUE(PumpUntil([&] { return ranOn.size() == 2; }, Now() + 10s));
    writer.join();
    // A report already posted does nothing once the descriptor is forgotten.
    ArmDescriptor(registration, pipe.read.get(), EPOLLIN);
    MSG msg;
    ASSERT_TRUE(PeekMessage(msg, false));
    ForgetDescriptor(registration, pipe.read.get());
    DoEvents();
    EXPECT_EQ(ranOn.size(), 2u);
}

TEST(MessageQueue, AThreadWatchingDescriptorsStillWakesForMessagesSentWorkAndVirtualTime) {
    WatchedPipe pipe;
    const std::uint64_t registration =
        WatchDescriptor(pipe.read.get(), EPOLLIN, [](std::uint64_t, std::uint32_t) {}).value();
    const ThreadId self = CurrentThreadId();
    bool posted = false;
    std::thread poster([&] { PostClosure(self, [&] { posted = true; }); });
    EXPECT_TRUE(PumpUntil([&] { return posted; }, Now() + 10s));
    poster.join();
    std::atomic<bool> invoked{false};
    std::thread invoker([&] { InvokeOnThread(self, [&] { invoked = true; }); });
    EXPECT_TRUE(PumpUntil([&] { return invoked.load(); }, Now() + 10s));
    invoker.join();

    ScopedVirtualClock clock;
    int fired = 0;
    const auto timer = SetTimer(0, 0, 100, [&](HWND, UINT_PTR, std::uint32_t) { ++fired; });
    std::thread advancer([&] { clock->Advance(100ms); });
    EXPECT_TRUE(PumpUntil([&] { return fired == 1; }, std::nullopt));
    advancer.join();
    KillTimer(0, timer);
    ForgetDescriptor(registration, pipe.read.get());
}

// A descriptor that stays ready and a chain of turns (each posting the next) share the thread with
// its timers: every round serves each of them once, a DoEvents takes one round and returns, and a
// bounded pump ends at its deadline although the queue never empties.
TEST(MessageQueue, BusyDescriptorsAndTurnsLeaveTimersTheirTurnAndPumpsEnd) {
    ScopedVirtualClock clock;
    WatchedPipe pipe;
    pipe.Write();  // never read: ready in every round once armed again
    int reports = 0, turns = 0, ticks = 0;
    std::uint64_t registration = 0;
    registration = WatchDescriptor(pipe.read.get(), EPOLLIN, [&](std::uint64_t, std::uint32_t) {
                       ++reports;
                       ArmDescriptor(registration, pipe.read.get(), EPOLLIN);
                   }).value();
    std::function<void()> turn = [&] {
        ++turns;
        PostTurn(CurrentThreadId(), turn);
    };
    PostTurn(CurrentThreadId(), turn);
    const auto timer = SetTimer(0, 0, 10, [&](HWND, UINT_PTR, std::uint32_t) { ++ticks; });
    clock->Advance(10ms);

    DoEvents();
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(turns, 1);
    EXPECT_EQ(ticks, 1);
    for (int i = 0; i < 5; ++i) {
        clock->Advance(10ms);
        DoEvents();
    }
    EXPECT_EQ(reports, 6);
    EXPECT_EQ(turns, 6);
    EXPECT_EQ(ticks, 6);

    // The clock moves from another thread while the pump runs: the deadline ends it.
    std::atomic<bool> stop{false};
    std::thread mover([&] {
        while (!stop) {
            clock->Advance(1ms);
            std::this_thread::yield();
        }
    });
    EXPECT_FALSE(PumpUntil([] { return false; }, Now() + 50ms));
    stop = true;
    mover.join();
    KillTimer(0, timer);
    ForgetDescriptor(registration, pipe.read.get());
    DoEvents();  // the turn still waiting runs once more and posts no further one below
    turn = [] {};
    DoEvents();
}

// At the descriptor limit the thread's descriptor wait cannot be made: the watch fails with the
// system's error rather than answering a registration that never reports.
TEST(MessageQueue, AWatchThatCannotBeMadeFails) {
    // The undefined-behaviour sanitizer checks an object's dynamic type the first time through a
    // pipe of its own, which cannot be made at the descriptor limit (it then reports a fault
    // that is not there): a watch on another thread first lets it check the types a watch uses.
    std::thread([] {
        WatchedPipe pipe;
        const auto watched = WatchDescriptor(pipe.read.get(), EPOLLIN, [](auto, auto) {});
        ASSERT_TRUE(watched);
        ForgetDescriptor(*watched, pipe.read.get());
    }).join();
    // A thread of its own, whose queue has no descriptor set yet.
    std::thread([] {
        WatchedPipe pipe;
        rlimit saved{};
        ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
        rlimit low = saved;
        low.rlim_cur = static_cast<rlim_t>(pipe.write.get()) + 1;  // no descriptor is free
        std::vector<UniqueFd> fillers;
        while (true) {
            UniqueFd fd(::dup(pipe.read.get()));
            if (!fd || fd.get() > pipe.write.get()) break;
            fillers.push_back(std::move(fd));
        }
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
        const auto watched = WatchDescriptor(pipe.read.get(), EPOLLIN, [](auto, auto) {});
        ::setrlimit(RLIMIT_NOFILE, &saved);
        ASSERT_FALSE(watched);
        EXPECT_EQ(watched.error(), EMFILE);
        // With descriptors free again it is made.
        const auto again = WatchDescriptor(pipe.read.get(), EPOLLIN, [](auto, auto) {});
        ASSERT_TRUE(again);
        ForgetDescriptor(*again, pipe.read.get());
    }).join();
}

}  // namespace
