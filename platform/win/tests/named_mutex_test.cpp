#include "platform/win/named_mutex.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <future>
#include <optional>
#include <thread>

#include "platform/testing/child_process.h"
#include "platform/win/machine.h"
#include "platform/win/named_memory.h"
#include "platform/win/private_folder.h"

namespace {

using namespace vl::win;
using namespace std::chrono_literals;
using vl::testing::ChildProcess;
using vl::testing::PipeSignal;

constexpr char16_t kAppMutex[] = u"QuillonVocaline_APPLICATION_MUTEX";

// A child that creates the mutex owned, says so and then sleeps until it is killed.
int OwnAndSleep(PipeSignal& owned) {
    const auto mutex = NamedMutex::Create(kAppMutex, true);
    if (!mutex || mutex->AlreadyExisted()) return 2;
    owned.Notify();
    for (;;)
        pause();
}

TEST(NamedMutex, ASecondProcessLearnsThatItExistsAndCannotOwnIt) {
    const auto first = NamedMutex::Create(kAppMutex, true);
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->AlreadyExisted());
    ChildProcess second([] {
        const auto mine = NamedMutex::Create(kAppMutex, true);
        if (!mine || !mine->AlreadyExisted()) return 1;  // the platform's ERROR_ALREADY_EXISTS
        return mine->Wait(DeadlineAfterMs(30)) == WaitStatus::TimedOut ? 0 : 2;
    });
    EXPECT_EQ(second.Wait(), 0);
}

TEST(NamedMutex, AnotherUserCanNeitherTakeNorForestallTheUsersMutex) {
    if (::geteuid() != 0) GTEST_SKIP() << "acting as a second user needs root";
    constexpr uid_t kOther = 65534;
    // The machine root as a home folder usually is (others may pass through it), and its runtime
    // folder as earlier versions made it.
    const auto root = Machine::Root();
    std::filesystem::permissions(root, std::filesystem::perms(0755));
    std::filesystem::permissions(Machine::RuntimeFolder(), std::filesystem::perms(0755));
    int err = 0;
    ASSERT_TRUE(OpenPrivateFolder(NamedObjectFolder(), err));  // as once the program has run
    const std::string file = NamedObjectFileName(NamedKind::Mutex, kAppMutex).value();
    const auto ours = NamedObjectFolder() / file;
    const std::string shared = "/dev/shm/" + file;  // a place open to every user
    ChildProcess other([&] {
        if (::setgid(kOther) != 0 || ::setuid(kOther) != 0) return 10;
        // The name where anyone may make files, and where a peer would look for it.
        const UniqueFd squat(::open(shared.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
        if (!squat) return 11;
        if (UniqueFd(::open(ours.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666))) return 12;
        if (errno != EACCES) return 13;
        // Its own mutex of the name, through the layer, in the same machine root.
        const auto theirs = NamedMutex::Create(kAppMutex, true);
        if (theirs) return 14;
        return theirs.error() == ERROR_ACCESS_DENIED ? 0 : 15;
    });
    EXPECT_EQ(other.Wait(), 0);
    const auto mine = NamedMutex::Create(kAppMutex, true);
    ::unlink(shared.c_str());
    ASSERT_TRUE(mine);
    EXPECT_FALSE(mine->AlreadyExisted());
}

TEST(NamedMutex, WhenTheOwnerIsKilledAWaiterInAnotherProcessOwnsItAbandoned) {
    PipeSignal owned;
    ChildProcess owner([&] { return OwnAndSleep(owned); });
    ASSERT_EQ(owned.WaitFor(), 1);
    const auto mine = NamedMutex::Create(kAppMutex, false);
    ASSERT_TRUE(mine);
    EXPECT_TRUE(mine->AlreadyExisted());
    ChildProcess waiter([] {
        const auto theirs = NamedMutex::Open(kAppMutex);
        if (!theirs) return 1;
        const auto status = theirs->Wait(DeadlineAfterMs(10000));
        return status == WaitStatus::Abandoned && theirs->Release() ? 0 : 2;
    });
    ASSERT_TRUE(waiter.WaitUntilBlocked());
    owner.Kill();
    EXPECT_EQ(waiter.Wait(), 0);
    owner.Wait();
    // Once made consistent by the waiter, it is an ordinary free mutex again.
    EXPECT_EQ(mine->Wait(DeadlineAfterMs(0)), WaitStatus::Signalled);
    EXPECT_TRUE(mine->Release());
}

TEST(NamedMutex, AfterEveryHolderDiedTheNextCreatorGetsAFreshMutex) {
    PipeSignal owned;
    ChildProcess owner([&] { return OwnAndSleep(owned); });
    ASSERT_EQ(owned.WaitFor(), 1);
    owner.Kill();
    owner.Wait();
    const auto fresh = NamedMutex::Create(kAppMutex, false);
    ASSERT_TRUE(fresh);
    EXPECT_FALSE(fresh->AlreadyExisted());
    EXPECT_EQ(fresh->Wait(DeadlineAfterMs(0)), WaitStatus::Signalled);  // not abandoned
    EXPECT_TRUE(fresh->Release());
}

TEST(NamedMutex, OwnershipIsRecursiveAndBelongsToAThread) {
    const auto mutex = NamedMutex::Create(u"m", true).value();
    EXPECT_EQ(mutex.Wait(), WaitStatus::Signalled);  // twice owned now
    std::thread([&] {
        EXPECT_FALSE(mutex.Release());
        EXPECT_EQ(mutex.Wait(DeadlineAfterMs(20)), WaitStatus::TimedOut);
    }).join();
    EXPECT_TRUE(mutex.Release());
    EXPECT_TRUE(mutex.Release());
    EXPECT_FALSE(mutex.Release());
    std::thread([&] {
        EXPECT_EQ(mutex.Wait(DeadlineAfterMs(0)), WaitStatus::Signalled);
        EXPECT_TRUE(mutex.Release());
    }).join();
}

TEST(NamedMutex, ClosingTheProcesssLastHandleReleasesWhatTheThreadOwns) {
    std::optional<NamedMutex> owning = NamedMutex::Create(kAppMutex, true).value();
    std::optional<NamedMutex> second = NamedMutex::Create(kAppMutex, false).value();
    ASSERT_TRUE(second && second->AlreadyExisted());
    ChildProcess waiter([] {
        const auto mutex = NamedMutex::Open(kAppMutex);
        return mutex && mutex->Wait(DeadlineAfterMs(10000)) == WaitStatus::Signalled ? 0 : 1;
    });
    ASSERT_TRUE(waiter.WaitUntilBlocked());
    second.reset();  // the thread still owns it through the other handle of the process
    EXPECT_EQ(waiter.Wait(50), -1000);
    owning.reset();
    EXPECT_EQ(waiter.Wait(), 0);
    // Its last holder has ended: there is nothing to open any more (and its remains go).
    EXPECT_FALSE(NamedMutex::Open(kAppMutex));
}

TEST(NamedMutex, TimedWaitsEndOnVirtualTime) {
    const auto mutex = NamedMutex::Create(u"busy", true).value();
    {
        ScopedVirtualClock clock;
        const auto deadline = Now() + 1000ms;
        auto waiter = std::async(std::launch::async, [&] { return mutex.Wait(deadline); });
        clock->Advance(1000ms);
        EXPECT_EQ(waiter.get(), WaitStatus::TimedOut);
    }
    ScopedVirtualClock autoAdvancing(VirtualTime::AutoAdvance);
    const auto deadline = Now() + 5000ms;
    std::thread([&] { EXPECT_EQ(mutex.Wait(deadline), WaitStatus::TimedOut); }).join();
    EXPECT_GE(Now(), deadline);
}

TEST(NamedMutex, OpeningAMutexThatNobodyHoldsFails) {
    const auto missing = NamedMutex::Open(kAppMutex);
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.error(), ERROR_FILE_NOT_FOUND);
    const auto unnamed = NamedMutex::Create(u"", false);
    EXPECT_FALSE(unnamed);
    EXPECT_EQ(unnamed.error(), ERROR_INVALID_NAME);
}

}  // namespace
