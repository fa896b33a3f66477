// What a wait on a named object answers.
#pragma once

#include <cstddef>

namespace vl::win {

enum class WaitStatus {
    Signalled,  // the event was signalled, or the mutex is now owned by the caller
    Abandoned,  // the mutex is now owned by the caller, but its last owner died holding it
    TimedOut,
    Failed,  // bad arguments
};

// A wait on several objects: which one ended it (the lowest index among those signalled).
struct WaitResult {
    WaitStatus status = WaitStatus::Failed;
    std::size_t index = 0;
};

}  // namespace vl::win
