#include "platform/win/named_event.h"

#include <gtest/gtest.h>

#include <future>
#include <vector>

#include "platform/testing/child_process.h"

namespace {

using namespace vl::win;
using namespace std::chrono_literals;
using vl::testing::ChildProcess;
using vl::testing::PipeSignal;

constexpr std::uint32_t kLongMs = 10000;

NamedEvent AutoEvent(std::u16string_view name) {
    return NamedEvent::Create(name, false, false).value();
}

std::vector<NamedEvent> BusEvents(int count) {
    std::vector<NamedEvent> events;
    for (int i = 0; i < count; ++i) {
        const std::u16string name = u"qlComEvt" + std::u16string(1, char16_t(u'1' + i));
        events.push_back(AutoEvent(name));
    }
    return events;
}

TEST(NamedEvent, ASetInOneProcessWakesAWaiterInAnother) {
    const auto event = AutoEvent(u"qlComEvt1");
    ChildProcess child([] {
        const auto mine = NamedEvent::Create(u"qlComEvt1", false, false);
        if (!mine || !mine->AlreadyExisted()) return 2;
        return mine->Wait(DeadlineAfterMs(kLongMs)) == WaitStatus::Signalled ? 0 : 1;
    });
    ASSERT_TRUE(child.WaitUntilBlocked());
    event.Set();
    EXPECT_EQ(child.Wait(), 0);
    // The waiter took the set, so the auto-reset event is not signalled any more.
    EXPECT_EQ(event.Wait(DeadlineAfterMs(0)), WaitStatus::TimedOut);
}

TEST(NamedEvent, AWaitOnSeveralAnswersTheIndexOfTheOneThatFired) {
    const auto events = BusEvents(3);
    ChildProcess child([] {
        const auto mine = BusEvents(3);
        const auto result = WaitForEvents(mine, DeadlineAfterMs(kLongMs));
        return result.status == WaitStatus::Signalled ? 10 + int(result.index) : 1;
    });
    ASSERT_TRUE(child.WaitUntilBlocked());
    events[2].Set();
    EXPECT_EQ(child.Wait(), 12);
}

TEST(NamedEvent, AWaitOnSeveralTakesTheLowestSignalledOnly) {
    std::vector<NamedEvent> events;
    events.push_back(AutoEvent(u"a"));
    events.push_back(AutoEvent(u"b"));
    events.push_back(NamedEvent::Create(u"c", true, false).value());
    events[2].Set();
    events[1].Set();
    const auto now = [] { return DeadlineAfterMs(0); };
    EXPECT_EQ(WaitForEvents(events, now()).index, 1u);  // auto-reset: taken
    EXPECT_EQ(WaitForEvents(events, now()).index, 2u);  // manual-reset: stays set
    EXPECT_EQ(WaitForEvents(events, now()).index, 2u);
    events[2].Reset();
    EXPECT_EQ(WaitForEvents(events, now()).status, WaitStatus::TimedOut);
}

TEST(NamedEvent, AutoResetReleasesExactlyOneOfTwoWaitersPerSet) {
    const auto event = AutoEvent(u"qlComEvt5");
    PipeSignal woken;
    auto waiter = [&woken](char id) {
        return [&woken, id] {
            const auto mine = AutoEvent(u"qlComEvt5");
            if (mine.Wait(DeadlineAfterMs(kLongMs)) != WaitStatus::Signalled) return 1;
            woken.Notify(id);
            return 0;
        };
    };
    ChildProcess one(waiter('1'));
    ChildProcess two(waiter('2'));
    ASSERT_TRUE(one.WaitUntilBlocked());
    ASSERT_TRUE(two.WaitUntilBlocked());

    event.Set();
    const int firstWoken = woken.WaitFor();
    ASSERT_TRUE(firstWoken == '1' || firstWoken == '2');
    EXPECT_EQ(woken.WaitFor(100), -1) << "one set released both waiters";

    event.Set();
    const int secondWoken = woken.WaitFor();
    EXPECT_EQ(secondWoken, firstWoken == '1' ? '2' : '1');
    EXPECT_EQ(one.Wait(), 0);
    EXPECT_EQ(two.Wait(), 0);
}

TEST(NamedEvent, AutoResetStaysSetUntilOneWaitTakesIt) {
    const auto event = AutoEvent(u"auto");
    event.Set();
    event.Set();  // a second set while nobody waits changes nothing
    EXPECT_EQ(event.Wait(DeadlineAfterMs(0)), WaitStatus::Signalled);
    EXPECT_EQ(event.Wait(DeadlineAfterMs(0)), WaitStatus::TimedOut);

    const auto initiallySet = NamedEvent::Create(u"auto-set", false, true).value();
    EXPECT_EQ(initiallySet.Wait(DeadlineAfterMs(0)), WaitStatus::Signalled);
    EXPECT_EQ(initiallySet.Wait(DeadlineAfterMs(0)), WaitStatus::TimedOut);
}

TEST(NamedEvent, ManualResetStaysSetUntilReset) {
    const auto event = NamedEvent::Create(u"manual", true, false).value();
    EXPECT_TRUE(event.IsManualReset());
    event.Set();
    EXPECT_EQ(event.Wait(DeadlineAfterMs(0)), WaitStatus::Signalled);
    EXPECT_EQ(event.Wait(DeadlineAfterMs(0)), WaitStatus::Signalled);
    event.Reset();
    EXPECT_EQ(event.Wait(DeadlineAfterMs(0)), WaitStatus::TimedOut);
}

TEST(NamedEvent, ATimeOutAnswersTimedOut) {
    const auto events = BusEvents(2);
    EXPECT_EQ(events[0].Wait(DeadlineAfterMs(20)), WaitStatus::TimedOut);
    EXPECT_EQ(WaitForEvents(events, DeadlineAfterMs(20)).status, WaitStatus::TimedOut);
    EXPECT_EQ(WaitForEvents({}, DeadlineAfterMs(0)).status, WaitStatus::Failed);
}

TEST(NamedEvent, TimedWaitsEndWhenVirtualTimePassesTheDeadline) {
    ScopedVirtualClock clock;
    const auto events = BusEvents(2);
    const auto deadline = Now() + 1000ms;
    auto single = std::async(std::launch::async, [&] { return events[0].Wait(deadline); });
    auto several = std::async(std::launch::async, [&] { return WaitForEvents(events, deadline); });
    clock->Advance(999ms);
    EXPECT_EQ(single.wait_for(20ms), std::future_status::timeout);
    clock->Advance(1ms);
    EXPECT_EQ(single.get(), WaitStatus::TimedOut);
    EXPECT_EQ(several.get().status, WaitStatus::TimedOut);
}

TEST(NamedEvent, AnIdleWaitSkipsAutoAdvancingVirtualTime) {
    ScopedVirtualClock clock(1000, /*autoAdvance=*/true);
    const auto event = AutoEvent(u"idle");
    const auto deadline = Now() + 5000ms;
    EXPECT_EQ(event.Wait(deadline), WaitStatus::TimedOut);
    EXPECT_GE(Now(), deadline);
}

TEST(NamedEvent, CreatingAnExistingEventOpensItAsItIs) {
    const auto manual = NamedEvent::Create(u"qlComEvtExit", true, true).value();
    LSTATUS error = ERROR_SUCCESS;
    const auto again = NamedEvent::Create(u"qlComEvtExit", false, false, &error);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->AlreadyExisted());
    EXPECT_EQ(error, ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(again->IsManualReset());
    EXPECT_EQ(again->Wait(DeadlineAfterMs(0)), WaitStatus::Signalled);

    const auto otherCase = NamedEvent::Create(u"QLCOMEVTEXIT", false, false, &error);
    EXPECT_FALSE(otherCase->AlreadyExisted());  // names are case-sensitive
    EXPECT_TRUE(NamedEvent::Open(u"qlComEvtExit"));
    EXPECT_FALSE(NamedEvent::Open(u"qlComEvt99", &error));
    EXPECT_EQ(error, ERROR_FILE_NOT_FOUND);
}

}  // namespace
