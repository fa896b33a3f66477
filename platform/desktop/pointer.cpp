#include "platform/desktop/pointer.h"

#include <algorithm>
#include <mutex>
#include <optional>

#include "platform/desktop/screen.h"
#include "platform/win/window.h"
#include "platform/win/window_messages.h"
#include "platform/win/window_walk.h"

namespace vl::desktop {
namespace {

std::mutex gMutex;
std::optional<win::POINT> gPosition;  // the middle of the screen until set

win::POINT OnScreen(win::POINT p) {
    return {std::clamp(p.x, 0, std::max(0, ScreenWidth() - 1)),
            std::clamp(p.y, 0, std::max(0, ScreenHeight() - 1))};
}

// Puts the pointer at `to` and tells the window under it, when it moved.
void Move(win::POINT to) {
    to = OnScreen(to);
    {
        std::lock_guard lock(gMutex);
        if (gPosition && *gPosition == to) return;
        gPosition = to;
    }
    const win::HWND under = win::WindowFromPoint(to);
    if (!under || under == win::GetDesktopWindow()) return;
    const win::POINT client = win::ScreenToClient(under, to);
    win::PostMessage(under, win::WM_MOUSEMOVE, 0, win::MakeLParam(client.x, client.y));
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
