// The system's move loop: a press on a window's caption (WM_NCLBUTTONDOWN with HTCAPTION, as a
// borderless window sends it itself to be dragged by its body) moves the window with the pointer
// until the left button comes up.
#include "platform/win/hooks.h"
#include "platform/win/window.h"
#include "platform/win/window_input.h"
#include "platform/win/window_messages.h"
#include "platform/win/window_system_detail.h"

namespace vl::win {
namespace {

constexpr WPARAM kLeftButtonHeld = 0x0001;  // MK_LBUTTON
constexpr UINT kFirstMouseMessage = WM_MOUSEMOVE, kLastMouseMessage = 0x020E;

bool IsMouseMessage(UINT message) {
    return message >= kFirstMouseMessage && message <= kLastMouseMessage;
}

// The window's top-left corner where its parent places it (the screen for a top-level window).
POINT PlaceOf(HWND hwnd) {
    const RECT r = GetWindowRect(hwnd);
    const HWND parent = GetAncestor(hwnd, GA_PARENT);
    return parent && parent != GetDesktopWindow() ? ScreenToClient(parent, {r.left, r.top})
                                                  : POINT{r.left, r.top};
}

}  // namespace

// The window is moved by the pointer's distance from where it was at the press (the last mouse
// message the thread took: programs send the caption press with lParam 0, so it is not read), as
// each mouse message is taken, measured from the point the message carries (MSG::pt): it ends
// exactly as far as the pointer went however fast the moves came and whatever the window's place
// was when they were posted. The loop holds the capture, so the moves and the button's release
// come to it wherever the pointer is; it ends with the release, a move without the button, the
// capture taken away, the window gone, or WM_QUIT (posted again for the outer loop). Other
// messages run as usual meanwhile (timers, sent work), as in any modal loop.
void detail::MoveWithPointer(HWND hwnd) {
    const POINT from = LastMousePoint();
    const POINT start = PlaceOf(hwnd);
    SendMessage(hwnd, WM_ENTERSIZEMOVE, 0, 0);
    SetCapture(hwnd);
    const auto follow = [&](POINT at) {
        SetWindowPos(hwnd, 0, start.x + at.x - from.x, start.y + at.y - from.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    };
    while (IsWindow(hwnd) && GetCapture() == hwnd) {
        MSG msg;
        if (!PeekMessage(msg, true)) {
            WaitMessage(std::nullopt);
            continue;
        }
        if (msg.message == WM_QUIT) {
            PostQuitMessage(int(msg.wParam));
            break;
        }
        if (!IsMouseMessage(msg.message) || msg.task) {
            DispatchMessage(msg);
            continue;
        }
        // A move without the button: it came up where the loop did not see it.
        if (msg.message == WM_MOUSEMOVE && !(msg.wParam & kLeftButtonHeld)) break;
        if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP) follow(msg.pt);
        if (msg.message == WM_LBUTTONUP) break;
    }
    if (GetCapture() == hwnd) ReleaseCapture();
    if (IsWindow(hwnd)) SendMessage(hwnd, WM_EXITSIZEMOVE, 0, 0);
}

}  // namespace vl::win
