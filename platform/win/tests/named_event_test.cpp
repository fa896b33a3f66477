/*
 * Runs named events across processes and threads: children made from lambdas join the parent's
 * events by name, wait on them or set them, and report the outcome through their exit codes.
 * Creating an event that exists opens it, so parent and child can reach one object through the
 * same helper. Where a set has to wake a sleeper in a child, the parent first waits until that
 * child is blocked and only then sets. Other tests cover the reset kinds, deadlines on the real
 * and the virtual clock, and the counters that a watcher reads.
 */
#include "platform/win/named_event.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <future>
#include <vector>

#include "platform/testing/child_process.h"

namespace {

using namespace vl::win;
using namespace std::chrono_literals;
using vl::testing::ChildProcess;
using vl::testing::PipeSignal;

// Upper bound for waits that a set or a touch is expected to end; a wait that lasts this long
// fails its test.
constexpr std::uint32_t kLongMs = 10000;

// Opens the event if the name is already in use, so a child that passes the parent's name shares
// the parent's event.
NamedEvent AutoEvent(std::u16string_view name) {
    return NamedEvent::Create(name, EventReset::Auto, InitialState::NotSet).value();
}

// The event at index i carries the digit i + 1, so index 1 is "qlComEvt2". One character holds the
// digit, which limits count to 9.
std::vector<NamedEvent> BusEvents(int count) {
    std::vector<NamedEvent> events;
    for (int i = 0; i < count; ++i) {
        const std::u16string name = u"qlComEvt" + std::u16string(1, char16_t(u'1' + i));
        events.push_back(AutoEvent(name));
    }
    return events;
}

// A peer that knows only docs/named-objects.md: it joins an object that we hold with plain system
// calls and works its words by hand.
class DocumentPeer {
public:
    // Joins only an object that another process holds; an early return or a failed mapping leaves
    // words_ null, which joined() reports. Byte 1 guards joining and byte 0 shows that the object
    // is in use. Record locks belong to a process and never conflict within it, so the peer has to
    // run in a different process from the holder.
    explicit DocumentPeer(const std::string& file) {
        fd_ = ::open((NamedObjectFolder() / file).c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (fd_ < 0) return;
        Lock(F_WRLCK, 1, F_SETLKW);                  // the guard
        if (Lock(F_WRLCK, 0, F_SETLK) == 0) return;  // nobody holds it: not ours to join
        struct stat st {};
        ::fstat(fd_, &st);
        void* p = ::mmap(nullptr, st.st_size, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
        if (p != MAP_FAILED) words_ = static_cast<std::uint32_t*>(p);
        // Taken before the guard is released: in the other order, a process that got the guard in
        // between could find no holder and take the object for a dead one.
        Lock(F_RDLCK, 0, F_SETLK);  // the holder lock
        Lock(F_UNLCK, 1, F_SETLK);
    }
    bool joined() const { return words_ != nullptr; }
    std::atomic_ref<std::uint32_t> word(int index) const { return std::atomic_ref(words_[index]); }
    // The futex calls go without the private flag because the sleepers are in other processes that
    // map the same file. INT_MAX wakes all of them; the state word then decides who gets the set.
    void Wake(int index) const {
        syscall(SYS_futex, &words_[index], FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
    }
    // The kernel sleeps only while the word still equals seen and otherwise returns at once. It
    // may also return without a wake, so the caller has to check the state again in a loop.
    void Sleep(int index, std::uint32_t seen) const {
        syscall(SYS_futex, &words_[index], FUTEX_WAIT, seen, nullptr, nullptr, 0);
    }

private:
    int Lock(short type, off_t byte, int command) {
        struct flock lock {};
        lock.l_type = type;
        lock.l_whence = SEEK_SET;
        lock.l_start = byte;
        lock.l_len = 1;
        return ::fcntl(fd_, command, &lock);
    }
    int fd_ = -1;
    std::uint32_t* words_ = nullptr;
};

// Covers both directions: the peer's set, made by hand, must end our wait, and our set must end
// the peer's. Exit code 1 means that an object could not be joined, 2 that a reset-kind word was
// not as expected.
TEST(NamedEvent, APeerThatFollowsTheDocumentWorksWithOurEvents) {
    const auto events = BusEvents(3);
    const auto manual =
        NamedEvent::Create(u"manual", EventReset::Manual, InitialState::NotSet).value();
    ChildProcess peer([] {
        const DocumentPeer second(NamedObjectFileName(NamedKind::Event, u"qlComEvt2").value());
        const DocumentPeer third(NamedObjectFileName(NamedKind::Event, u"qlComEvt3").value());
        const DocumentPeer manual(NamedObjectFileName(NamedKind::Event, u"manual").value());
        const DocumentPeer generation(EventGenerationFileName());
        if (!second.joined() || !third.joined() || !manual.joined() || !generation.joined())
            return 1;
        // Word 2 is the reset kind: 1 for manual-reset, 0 for auto-reset.
        if (manual.word(2).load() != 1 || second.word(2).load() != 0) return 2;
        // Set "qlComEvt2": state, then the event's wake word, then the namespace's generation.
        second.word(0).store(1);
        second.word(1).fetch_add(1);
        second.Wake(1);
        generation.word(0).fetch_add(1);
        generation.Wake(0);
        // Wait on "qlComEvt3" (auto-reset) for one set of ours.
        for (;;) {
            // Read before the attempt to take the set: if the set falls between a failed attempt
            // and Sleep, the wake word has moved on from seen and Sleep returns at once.
            const std::uint32_t seen = third.word(1).load();
            // Initialised on each turn because a failed exchange stores the 0 it found here; kept
            // across turns, the next exchange would match 0 against 0 and report a set that never
            // came.
            std::uint32_t signalled = 1;
            if (third.word(0).compare_exchange_strong(signalled, 0)) return 0;
            third.Sleep(1, seen);
        }
    });
    EXPECT_EQ(WaitForEvents(events, DeadlineAfterMs(kLongMs)).index, 1u);
    ASSERT_TRUE(peer.WaitUntilBlocked());
    events[2].Set();
    EXPECT_EQ(peer.Wait(), 0);
}

TEST(NamedEvent, ASetInOneProcessWakesAWaiterInAnother) {
    const auto event = AutoEvent(u"qlComEvt1");
    ChildProcess child([] {
        const auto mine = NamedEvent::Create(u"qlComEvt1", EventReset::Auto, InitialState::NotSet);
        // Without this check, a child that made an event of its own would just time out; code 2
        // tells that case apart.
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
        // The 10 keeps an index apart from the failure code 1: index 2 gives the 12 expected
        // below.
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
    events.push_back(NamedEvent::Create(u"c", EventReset::Manual, InitialState::NotSet).value());
    // Set in the order 2, 1 to show that the index decides and not the time of the set: the first
    // wait takes 1, and the later ones find 2 until it is reset.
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
    // Made before the children are forked, so that both write to the pipe the parent reads.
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
    // The other waiter must stay asleep: -1 means that no second id arrived within 100 ms.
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

    const auto initiallySet =
        NamedEvent::Create(u"auto-set", EventReset::Auto, InitialState::Set).value();
    EXPECT_EQ(initiallySet.Wait(DeadlineAfterMs(0)), WaitStatus::Signalled);
    EXPECT_EQ(initiallySet.Wait(DeadlineAfterMs(0)), WaitStatus::TimedOut);
}

TEST(NamedEvent, ManualResetStaysSetUntilReset) {
    const auto event =
        NamedEvent::Create(u"manual", EventReset::Manual, InitialState::NotSet).value();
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
    // An empty list is an error and not a time-out, even with a deadline that has already come.
    EXPECT_EQ(WaitForEvents({}, DeadlineAfterMs(0)).status, WaitStatus::Failed);
}

TEST(NamedEvent, TimedWaitsEndWhenVirtualTimePassesTheDeadline) {
    ScopedVirtualClock clock;
    const auto events = BusEvents(2);
    // Computed after the virtual clock is in place, so both waits are measured in virtual time.
    const auto deadline = Now() + 1000ms;
    auto single = std::async(std::launch::async, [&] { return events[0].Wait(deadline); });
    auto several = std::async(std::launch::async, [&] { return WaitForEvents(events, deadline); });
    clock->Advance(999ms);
    // At 999 of 1000 virtual ms the wait must still be pending; the 20 ms here are real time. The
    // next 1 ms reaches the deadline exactly, and that is enough to end both waits.
    EXPECT_EQ(single.wait_for(20ms), std::future_status::timeout);
    clock->Advance(1ms);
    EXPECT_EQ(single.get(), WaitStatus::TimedOut);
    EXPECT_EQ(several.get().status, WaitStatus::TimedOut);
}

TEST(NamedEvent, AnIdleWaitSkipsAutoAdvancingVirtualTime) {
    ScopedVirtualClock clock(VirtualTime::AutoAdvance);
    const auto event = AutoEvent(u"idle");
    const auto deadline = Now() + 5000ms;
    // Nobody calls Advance here: the wait itself has to move the clock on to its deadline.
    EXPECT_EQ(event.Wait(deadline), WaitStatus::TimedOut);
    EXPECT_GE(Now(), deadline);
}

TEST(NamedEvent, AWatcherSeesEverySetOfAnotherProcessWithoutTakingIt) {
    const auto event = AutoEvent(u"watched");
    const std::uint32_t count = event.SetCount();
    const std::uint32_t generation = event.Generation();
    ChildProcess setter([] {
        const auto mine = AutoEvent(u"watched");
        mine.Set();
        mine.Set();
        return 0;
    });
    ASSERT_EQ(setter.Wait(), 0);
    // Both sets are counted, although the second found the event already set and gave waiters
    // nothing more.
    EXPECT_EQ(event.SetCount() - count, 2u);
    EXPECT_NE(event.Generation(), generation);
    EXPECT_TRUE(event.WaitForGenerationChange(generation, DeadlineAfterMs(0)));
    // Watching took nothing: the set is still there for a waiter.
    EXPECT_EQ(event.Wait(DeadlineAfterMs(0)), WaitStatus::Signalled);
}

TEST(NamedEvent, AGenerationWaitEndsOnATouchOrAtItsDeadline) {
    const auto event = AutoEvent(u"touched");
    const std::uint32_t seen = event.Generation();
    EXPECT_FALSE(event.WaitForGenerationChange(seen, DeadlineAfterMs(20)));
    // The touch may come before this thread starts waiting; the wait still ends, because it
    // compares with the value in seen.
    auto watcher = std::async(std::launch::async, [&] {
        return event.WaitForGenerationChange(seen, DeadlineAfterMs(kLongMs));
    });
    event.TouchGeneration();
    EXPECT_TRUE(watcher.get());
    EXPECT_EQ(event.SetCount(), 0u);  // a touch sets nothing
    EXPECT_EQ(event.Wait(DeadlineAfterMs(0)), WaitStatus::TimedOut);
}

TEST(NamedEvent, CreatingAnExistingEventOpensItAsItIs) {
    const auto manual =
        NamedEvent::Create(u"qlComEvtExit", EventReset::Manual, InitialState::Set).value();
    // Asks for the opposite kind and state on purpose: both are ignored for an existing event,
    // which stays manual-reset and set.
    const auto again = NamedEvent::Create(u"qlComEvtExit", EventReset::Auto, InitialState::NotSet);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->AlreadyExisted());  // the platform's ERROR_ALREADY_EXISTS
    EXPECT_TRUE(again->IsManualReset());
    EXPECT_EQ(again->Wait(DeadlineAfterMs(0)), WaitStatus::Signalled);

    const auto otherCase =
        NamedEvent::Create(u"QLCOMEVTEXIT", EventReset::Auto, InitialState::NotSet);
    EXPECT_FALSE(otherCase->AlreadyExisted());  // names are case-sensitive
    EXPECT_TRUE(NamedEvent::Open(u"qlComEvtExit"));
    const auto missing = NamedEvent::Open(u"qlComEvt99");
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.error(), ERROR_FILE_NOT_FOUND);
}

}  // namespace
