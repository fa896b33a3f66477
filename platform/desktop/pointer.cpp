#include "platform/desktop/pointer.h"

#include <algorithm>
#include <mutex>
#include <optional>

#include "platform/desktop/mouse.h"
#include "platform/desktop/screen.h"

namespace vl::desktop {
namespace {

std::mutex gMutex;
std::optional<win::POINT> gPosition;  // the middle of the screen until set

win::POINT OnScreen(win::POINT p) {
    return {std::clamp(p.x, 0, std::max(0, ScreenWidth() - 1)),
            std::clamp(p.y, 0, std::max(0, ScreenHeight() - 1))};
}

// Puts the pointer at `to` and tells the window under it, when it moved and no low-level mouse
// hook swallowed the move.
void Move(win::POINT to) {
    to = OnScreen(to);
    {
        std::lock_guard lock(gMutex);
        if (gPosition && *gPosition == to) return;
    }
    const win::HWND target = detail::MouseTarget(to);
    // The pointer is there once the hooks let the move through; the window hears of it after.
    if (!detail::PassLowLevelHooks(win::WM_MOUSEMOVE, to, 0)) return;
    {
        std::lock_guard lock(gMutex);
        gPosition = to;
    }
    detail::PostMouseEvent(win::WM_MOUSEMOVE, to, target, detail::ButtonsHeld());  // a drag's too
}

}  // namespace

win::POINT GetCursorPos() {
    std::lock_guard lock(gMutex);
    return gPosition.value_or(win::POINT{ScreenWidth() / 2, ScreenHeight() / 2});
}

bool SetCursorPos(int x, int y) {
    Move({x, y});
    return true;
}

void model::MovePointer(win::POINT to) {
    Move(to);
}

void model::MovePointerAlong(std::span<const win::POINT> path) {
    for (const auto& p : path)
        Move(p);
}

}  // namespace vl::desktop
