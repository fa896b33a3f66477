/*
 * Keeps a robust, recursive pthread mutex at the start of a NamedMemory object and turns pthread
 * results into wait statuses. Create and Open both go through Acquire, which hands NamedMemory two
 * hooks: one builds the mutex in new memory, the other decides at the last handle's close whether
 * the mapping may go. Wait locks through LockUntil, which either blocks in pthread or, under a
 * virtual clock, alternates tries with short real sleeps.
 */
#include "platform/win/named_mutex.h"

#include <linux/futex.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>

namespace vl::win {
namespace {

// Under a virtual clock a blocked lock cannot be woken by the clock's advance, so it looks at the
// virtual time again after this much real time.
constexpr auto kVirtualTimeLook = std::chrono::milliseconds(2);

pthread_mutex_t* Mutex(const NamedMemory& memory) {
    return reinterpret_cast<pthread_mutex_t*>(memory.data());
}

void Initialise(std::byte* data, bool initialOwner) {
    auto* mutex = reinterpret_cast<pthread_mutex_t*>(data);
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
    // Locked while the object's guard is still held, so no other process can take the new mutex
    // first.
    if (initialOwner) pthread_mutex_lock(mutex);
}

// A robust mutex's lock word holds its owner's thread id (the kernel's robust-futex convention).
pid_t OwnerThread(pthread_mutex_t* mutex) {
    // The mask drops the waiters and owner-died bits, so a mutex whose owner died reads as 0, like
    // a free one.
    return pid_t(__atomic_load_n(&mutex->__data.__lock, __ATOMIC_ACQUIRE) & FUTEX_TID_MASK);
}

bool IsThreadOfThisProcess(pid_t thread) {
    // Signal 0 delivers nothing; the call succeeds only if the thread exists in this process.
    return syscall(SYS_tgkill, ::getpid(), thread, 0) == 0;
}

// Before the process unmaps the mutex: what the closing thread owns is released; what another
// living thread of the process owns keeps the memory mapped.
bool ReleaseBeforeUnmap(std::byte* data) {
    auto* mutex = reinterpret_cast<pthread_mutex_t*>(data);
    const pid_t self = ::gettid();
    // The mutex is recursive: if this thread locked it three times, the owner reads 0 only after
    // three unlocks.
    for (;;) {
        const pid_t owner = OwnerThread(mutex);
        if (owner == 0) return true;
        if (owner != self) return !IsThreadOfThisProcess(owner);
        if (pthread_mutex_unlock(mutex) != 0) return false;
    }
}

timespec ToTimespec(TimePoint t) {
    const auto ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
    return {static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

int LockUntil(pthread_mutex_t* mutex, Deadline deadline) {
    if (!deadline) return pthread_mutex_lock(mutex);
    Clock& clock = CurrentClock();
    if (!clock.IsVirtual()) {
        const timespec until = ToTimespec(*deadline);
        return pthread_mutex_clocklock(mutex, CLOCK_MONOTONIC, &until);
    }
    for (;;) {
        // Tried before the deadline is checked, so a free mutex is taken even when the time has
        // already passed.
        const int result = pthread_mutex_trylock(mutex);
        if (result != EBUSY) return result;
        if (clock.Now() >= *deadline) return ETIMEDOUT;
        if (clock.SkipIdleTimeTo(*deadline)) continue;
        const timespec look = ToTimespec(std::chrono::steady_clock::now() + kVirtualTimeLook);
        const int waited = pthread_mutex_clocklock(mutex, CLOCK_MONOTONIC, &look);
        // ETIMEDOUT here ends only this look, not the caller's wait; any other result, EOWNERDEAD
        // included, is final.
        if (waited != ETIMEDOUT) return waited;
    }
}

}  // namespace

Result<NamedMutex, LSTATUS> NamedMutex::Create(std::u16string_view name, bool initialOwner) {
    return Acquire(name, true, initialOwner);
}

Result<NamedMutex, LSTATUS> NamedMutex::Open(std::u16string_view name) {
    return Acquire(name, false, false);
}

Result<NamedMutex, LSTATUS> NamedMutex::Acquire(std::u16string_view name, bool create,
                                                bool initialOwner) {
    const auto fileName = NamedObjectFileName(NamedKind::Mutex, name);
    if (!fileName) return Failure(fileName.error());
    auto memory = NamedMemory::Acquire(
        {.fileName = *fileName,
         .create = create,
         .size = sizeof(pthread_mutex_t),
         .minimumSize = sizeof(pthread_mutex_t),
         .initialise = [initialOwner](std::byte* data) { Initialise(data, initialOwner); },
         .beforeUnmap = ReleaseBeforeUnmap});
    if (!memory) return Failure(memory.error());
    return NamedMutex(std::move(*memory));
}

WaitStatus NamedMutex::Wait(Deadline deadline) const {
    pthread_mutex_t* mutex = Mutex(memory_);
    switch (LockUntil(mutex, deadline)) {
        case 0:
            return WaitStatus::Signalled;
        case EOWNERDEAD:
            // Without this, the next unlock would leave the mutex unrecoverable for everyone.
            pthread_mutex_consistent(mutex);
            return WaitStatus::Abandoned;
        case ETIMEDOUT:
            return WaitStatus::TimedOut;
        default:
            return WaitStatus::Failed;
    }
}

bool NamedMutex::Release() const {
    // Undoes one successful Wait; a robust mutex refuses a thread that isn't its owner, which
    // gives false.
    return pthread_mutex_unlock(Mutex(memory_)) == 0;
}

}  // namespace vl::win
