// The mouse buttons and wheel of the model desktop. Every event goes first to the low-level
// mouse hooks (a hook may swallow it: then it reaches no window, and a swallowed move leaves the
// pointer where it was), then to the WH_MOUSE hooks of the thread it is meant for, and then to
// the window as a posted message (hooks.h):
//   - a button goes to the window under the pointer, or to the window that holds the mouse
//     capture wherever the pointer is (platform/win/window_input.h) (WM_LBUTTONDOWN..., the point
//     in its client coordinates, wParam the buttons held: MK_);
//   - the wheel goes to the keyboard focus of the foreground window's thread, or the foreground
//     window (WM_MOUSEWHEEL, the point in screen coordinates, the distance in the high word of
//     wParam: WHEEL_DELTA per notch, positive away from the user), as on the platforms this
//     system was made for; nobody gets it when there is no foreground window.
// Pointer moves (pointer.h) take the same path. Every message carries the screen point as MSG::pt.
#pragma once

#include "platform/win/hooks.h"

namespace vl::desktop {

constexpr win::WPARAM MK_LBUTTON = 0x0001;
constexpr win::WPARAM MK_RBUTTON = 0x0002;
constexpr win::WPARAM MK_MBUTTON = 0x0010;

enum class MouseButton { Left, Right, Middle };

namespace model {
void PressButton(MouseButton button);
void ReleaseButton(MouseButton button);
// Down and up where the pointer is; a double click is down, up, the double-click message, up.
void Click(MouseButton button = MouseButton::Left);
void DoubleClick(MouseButton button = MouseButton::Left);
// Turns the wheel by `delta` (WHEEL_DELTA a notch; negative: towards the user).
void TurnWheel(int delta);
}  // namespace model

namespace detail {
// The two steps of one mouse event, `at` in screen coordinates: the low-level hooks (false when
// one swallowed it), then the WH_MOUSE hooks of `target`'s thread and the posted message (0:
// nobody). WM_MOUSEWHEEL keeps the screen point, the others get `target`'s client coordinates.
bool PassLowLevelHooks(win::UINT message, win::POINT at, std::uint32_t mouseData);
// The window a move or a button at `at` goes to: the capture's holder, else the window under the
// point (0: the desktop, or off the screen).
win::HWND MouseTarget(win::POINT at);
// The buttons held now (MK_ bits), as every mouse message's wParam carries them.
win::WPARAM ButtonsHeld();
void PostMouseEvent(win::UINT message, win::POINT at, win::HWND target, win::WPARAM wParam);
}  // namespace detail

}  // namespace vl::desktop
