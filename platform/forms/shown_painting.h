// Inside the toolkit: a form's windows paint only while they show, as the window system paints
// only what is on the screen. A look that changes while its window is hidden (the form not shown,
// a container hidden) is not painted then; when the window shows, it and every window in it are
// painted with their current look (WM_SHOWWINDOW).
#pragma once

#include "platform/win/window_types.h"

namespace vl::forms::detail {

// Paints `hwnd` and every window in it now.
void PaintWindowTree(win::HWND hwnd);

}  // namespace vl::forms::detail
