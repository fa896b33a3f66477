// Where windows are and whether they show: positions, sizes, the z-order, visibility and the
// enabled state.
#include <algorithm>

#include "platform/win/window.h"
#include "platform/win/window_table.h"

namespace vl::win {

using namespace detail;

namespace {

// SW_SHOWNA and SW_SHOWNOACTIVATE answer false here: ShowWindow still makes the window visible for
// them but leaves activation alone.
bool ActivatingShow(int command) {
    return command == SW_SHOW || command == SW_SHOWNORMAL || command == SW_RESTORE;
}

// Child windows and the desktop itself fail the top-level test, so the callers below activate
// nothing when they show or move one.
bool MayActivateLocked(const Window& w) {
    return w.isTopLevel() && !(w.exStyle & WS_EX_NOACTIVATE);
}

// LeaveLocked runs while the visible bit is still set, and what it adds to the notices comes
// before WM_SHOWWINDOW. Callers test the bit first, so a window that is already hidden gets no
// second notice.
void HideLocked(Window& w, Notices& notices) {
    LeaveLocked(w.handle, notices);
    w.style &= ~WS_VISIBLE;
    notices.push_back({w.handle, WM_SHOWWINDOW, 0, 0});
}

void ShowLocked(Window& w, Notices& notices) {
    w.style |= WS_VISIBLE;
    notices.push_back({w.handle, WM_SHOWWINDOW, 1, 0});
}

}  // namespace

// The window's own WS_VISIBLE bit is not enough: a window inside a hidden parent answers false,
// and so does an unknown handle.
bool IsWindowVisible(HWND hwnd) {
    std::lock_guard lock(System().mutex);
    const Window* w = FindLocked(hwnd);
    return w && IsVisibleLocked(*w);
}

bool IsWindowEnabled(HWND hwnd) {
    std::lock_guard lock(System().mutex);
    const Window* w = FindLocked(hwnd);
    return w && w->enabled();
}

// Answers the window's own visible bit from before the call, whatever its parents' state. False
// therefore means either that it was hidden or that the call was refused.
bool ShowWindow(HWND hwnd, int command) {
    Notices notices;
    bool wasVisible = false;
    {
        std::lock_guard lock(System().mutex);
        Window* w = FindOrdinaryLocked(hwnd);
        if (!w || w->destroying) return false;
        wasVisible = w->visibleBit();
        if (command == SW_HIDE) {
            if (wasVisible) HideLocked(*w, notices);
        } else {
            if (!wasVisible) ShowLocked(*w, notices);
            // Not tied to wasVisible: SW_SHOW on a window that is already visible sends no
            // WM_SHOWWINDOW but still activates it.
            if (ActivatingShow(command) && MayActivateLocked(*w))
                ActivateLocked(hwnd, /*asUser=*/false, notices);
        }
    }
    Deliver(notices);
    return wasVisible;
}

bool EnableWindow(HWND hwnd, bool enable) {
    Notices notices;
    bool wasDisabled = false;
    {
        std::lock_guard lock(System().mutex);
        Window* w = FindOrdinaryLocked(hwnd);
        if (!w) return false;
        wasDisabled = !w->enabled();
        // True only when the state really changes: enabling (true) a disabled window (true), or
        // disabling (false) an enabled one (false). Otherwise nothing is sent.
        if (enable == wasDisabled) {
            if (enable) {
                w->style &= ~WS_DISABLED;
            } else {
                w->style |= WS_DISABLED;
                // A disabled window must not keep the keyboard, nor may its descendants, so each
                // thread's input state is checked. The focus notices go out before WM_ENABLE.
                for (auto& [thread, input] : System().inputs)
                    if (input->focus && IsDescendantLocked(hwnd, input->focus))
                        FocusLocked(*input, 0, notices);
            }
            notices.push_back({hwnd, WM_ENABLE, WPARAM(enable ? 1 : 0), 0});
        }
    }
    Deliver(notices);
    return wasDisabled;
}

bool SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    Notices notices;
    {
        std::lock_guard lock(System().mutex);
        Window* w = FindLocked(hwnd);
        if (!w || w->destroying) return false;
        // Both old rectangles are copies taken before any change; the WM_MOVE and WM_SIZE
        // decisions below compare against them.
        const RECT oldClient = ClientRectInWindowLocked(*w);
        const RECT oldRect = w->rect;
        // Moving keeps the size and sizing keeps the corner, so the two steps combine. {10, 20,
        // 110, 70} moved to 30, 40 becomes {30, 40, 130, 90}; cx 200 and cy -5 then give {30, 40,
        // 230, 40}, the negative height counting as 0.
        if (!(flags & SWP_NOMOVE)) w->rect = {x, y, x + oldRect.width(), y + oldRect.height()};
        if (!(flags & SWP_NOSIZE))
            w->rect = {w->rect.left, w->rect.top, w->rect.left + std::max(0, cx),
                       w->rect.top + std::max(0, cy)};
        if (!(flags & SWP_NOZORDER) && hwnd != kDesktopWindow) {
            // The link functions insert without looking for an existing entry, so the window must
            // leave the list first or it would stand there twice.
            UnlinkLocked(*w);
            if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
                // The topmost bit changes before linking because LinkAtTopLocked reads it to
                // choose the band. A child keeps its bit and just goes above its siblings.
                if (w->isTopLevel()) {
                    if (insertAfter == HWND_TOPMOST)
                        w->exStyle |= WS_EX_TOPMOST;
                    else
                        w->exStyle &= ~WS_EX_TOPMOST;
                }
                LinkAtTopLocked(*w);
            } else if (insertAfter == HWND_TOP) {
                LinkAtTopLocked(*w);
            } else if (insertAfter == HWND_BOTTOM) {
                LinkAtBottomLocked(*w);
            } else {
                LinkBelowLocked(*w, insertAfter);
            }
        }
        // With both flags set, the show step runs last and the window ends up visible.
        if ((flags & SWP_HIDEWINDOW) && w->visibleBit()) HideLocked(*w, notices);
        if ((flags & SWP_SHOWWINDOW) && !w->visibleBit()) ShowLocked(*w, notices);
        const RECT newClient = ClientRectInWindowLocked(*w);
        // WM_MOVE follows the client area's corner in the parent's client coordinates, not the
        // window's. A window with a thick frame and caption placed at 100, 50 reports 104, 73.
        if (w->rect.left + newClient.left != oldRect.left + oldClient.left ||
            w->rect.top + newClient.top != oldRect.top + oldClient.top)
            notices.push_back(
                {hwnd, WM_MOVE, 0,
                 MakeLParam(w->rect.left + newClient.left, w->rect.top + newClient.top)});
        // Client sizes stop at 0, so shrinking a window that is already smaller than its frame
        // sends no WM_SIZE.
        if (newClient.width() != oldClient.width() || newClient.height() != oldClient.height())
            notices.push_back(
                {hwnd, WM_SIZE, 0, MakeLParam(newClient.width(), newClient.height())});
        // Tested after the show and hide steps, so a window shown by this call can be activated
        // and one hidden by it cannot.
        if (!(flags & SWP_NOACTIVATE) && MayActivateLocked(*w) && w->visibleBit())
            ActivateLocked(hwnd, /*asUser=*/false, notices);
    }
    Deliver(notices);
    return true;
}

bool MoveWindow(HWND hwnd, int x, int y, int width, int height) {
    return SetWindowPos(hwnd, 0, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

RECT GetWindowRect(HWND hwnd) {
    std::lock_guard lock(System().mutex);
    const Window* w = FindLocked(hwnd);
    return w ? ScreenRectLocked(*w) : RECT{};
}

RECT GetClientRect(HWND hwnd) {
    std::lock_guard lock(System().mutex);
    const Window* w = FindLocked(hwnd);
    if (!w) return {};
    const RECT client = ClientRectInWindowLocked(*w);
    return {0, 0, client.width(), client.height()};
}

POINT ClientToScreen(HWND hwnd, POINT point) {
    std::lock_guard lock(System().mutex);
    const Window* w = FindLocked(hwnd);
    if (!w) return point;
    const POINT origin = ClientOriginOnScreenLocked(*w);
    return {point.x + origin.x, point.y + origin.y};
}

POINT ScreenToClient(HWND hwnd, POINT point) {
    std::lock_guard lock(System().mutex);
    const Window* w = FindLocked(hwnd);
    if (!w) return point;
    const POINT origin = ClientOriginOnScreenLocked(*w);
    return {point.x - origin.x, point.y - origin.y};
}

// Insets are widths, so right and bottom are added. WS_OVERLAPPEDWINDOW around {0, 0, 200, 100}
// gives {-4, -23, 204, 104}.
RECT AdjustWindowRect(RECT client, StyleBits style, StyleBits exStyle) {
    const RECT insets = FrameInsets(style, exStyle);
    return {client.left - insets.left, client.top - insets.top, client.right + insets.right,
            client.bottom + insets.bottom};
}

}  // namespace vl::win
