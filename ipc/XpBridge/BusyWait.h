// The library's one way of waiting for a peer to be done: look at once, then every 100 ms while
// it is still busy, for at most 3000 ms, on the layer's clock.
#pragma once

#include <functional>
#include <optional>

namespace vl::xp {

enum class BusyWaitResult { Clear, StillBusy, Failed };

// `busy` answers true while the peer is busy, false once it is done, nullopt when it cannot tell
// (the wait then fails at once). `stop`, when given, ends the wait early as Failed.
BusyWaitResult WaitWhileBusy(const std::function<std::optional<bool>()>& busy,
                             const std::function<bool()>& stop = {});

}  // namespace vl::xp
