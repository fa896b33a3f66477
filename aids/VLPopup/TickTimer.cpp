/*
 * Holds at most one window-system timer: Start replaces a running one, Stop may be repeated, and
 * an id_ of zero means that none is set.
 */
#include "aids/VLPopup/TickTimer.h"

#include <algorithm>

#include "platform/win/message_queue.h"

namespace vl::vlpopup {

bool TickTimer::Start(std::int32_t intervalMs) {
    Stop();
    const auto interval = static_cast<std::uint32_t>(std::max<std::int32_t>(intervalMs, 1));
    id_ = win::SetTimer(0, 0, interval, [this](win::HWND, win::UINT_PTR, std::uint32_t) {
        if (refresh_) refresh_();
    });
    return id_ != 0;
}

void TickTimer::Stop() {
    if (id_ == 0) return;
    win::KillTimer(0, id_);
    id_ = 0;
}

}  // namespace vl::vlpopup
