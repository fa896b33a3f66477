// Screen and window facts the pop-ups are laid out by, in twips: the work area's right and
// bottom edges, a parent window's size, whether the pointer is over a window, and the topmost
// band.
#pragma once

#include "platform/win/message_types.h"

namespace vl::vlpopup {

// The work area's right and bottom edges (not its width and height), in twips.
int WorkAreaWidth();
int WorkAreaHeight();
// The outer size of `parent` in twips; the work area's edges for handle 0.
int ParentWidth(win::HWND parent);
int ParentHeight(win::HWND parent);
// True when the pointer lies inside the window's rectangle, edges included.
bool IsMouseOver(win::HWND hwnd);
// Puts the window in the topmost band and shows it, without moving, sizing or activating it.
void MakeTopmost(win::HWND hwnd);
// The screen's twips per pixel as whole numbers, which sizes and edges are snapped to.
int TwipsPerPixelX();
int TwipsPerPixelY();

}  // namespace vl::vlpopup
