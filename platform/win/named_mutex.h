// Named mutexes shared by the processes of the user. Owned by a thread and recursive (each wait
// that succeeds needs a release); when the owning thread or its process dies, the next waiter
// gets it with WaitStatus::Abandoned. docs/named-objects.md gives the layout, for peers.
//
// When the process's last handle to a mutex closes, ownership held by the closing thread is
// released. A mutex that another thread of the process still owns stays mapped until the process
// ends (that thread's record of owned mutexes points into it).
#pragma once

#include <optional>
#include <string_view>

#include "platform/base/hresult.h"
#include "platform/base/result.h"
#include "platform/win/clock.h"
#include "platform/win/named_memory.h"
#include "platform/win/wait_status.h"

namespace vl::win {

class NamedMutex {
public:
    // Creates the mutex, owned by the calling thread when `initialOwner`, or opens it when it
    // exists (then AlreadyExisted(), the platform's ERROR_ALREADY_EXISTS, and `initialOwner` is
    // ignored, as on the platform). Fails with the platform's error (ERROR_INVALID_NAME, ...).
    static Result<NamedMutex, LSTATUS> Create(std::u16string_view name, bool initialOwner);
    // Opens a mutex that some process holds; fails with ERROR_FILE_NOT_FOUND when there is none.
    static Result<NamedMutex, LSTATUS> Open(std::u16string_view name);

    bool AlreadyExisted() const { return !memory_.created(); }

    // Signalled or Abandoned (the calling thread owns it then), TimedOut or Failed.
    WaitStatus Wait(Deadline deadline = std::nullopt) const;
    // False (ERROR_NOT_OWNER) when the calling thread does not own it.
    bool Release() const;

private:
    static Result<NamedMutex, LSTATUS> Acquire(std::u16string_view name, bool create,
                                               bool initialOwner);
    explicit NamedMutex(NamedMemory memory) : memory_(std::move(memory)) {}

    NamedMemory memory_;
};

}  // namespace vl::win
