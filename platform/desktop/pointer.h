// The mouse pointer of the model desktop: where it is, and the moves that tests script. A move to
// a new position posts WM_MOUSEMOVE (the position in the window's client coordinates, the buttons
// held in wParam, so a drag shows) to the window under it, or to the window holding the mouse
// capture, as the platform's input does; a move onto the same position tells nobody.
#pragma once

#include <span>

#include "platform/win/window_types.h"

namespace vl::desktop {

// In screen pixels; the middle of the screen until something moves it.
win::POINT GetCursorPos();
// A program moves the pointer; the position is kept on the screen.
bool SetCursorPos(int x, int y);

namespace model {
// The user moves the mouse to `to` (kept on the screen).
void MovePointer(win::POINT to);
// The user moves the mouse through these positions, one move each, in order.
void MovePointerAlong(std::span<const win::POINT> path);
}  // namespace model

}  // namespace vl::desktop
