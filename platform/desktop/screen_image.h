// The model screen as a picture: the desktop's background with every visible top-level window
// over it in z-order, each with its visible children inside its client area, cut to its window
// region and blended by its layered attributes (a layered window whose attributes were never set
// is not drawn). Windows show what their surfaces hold now (platform/gdi/window_paint.h): a
// window that has not painted yet shows its background; gdi::UpdateWindow makes it paint first.
#pragma once

#include <filesystem>

#include "platform/gdi/bitmap.h"
#include "platform/win/window_types.h"

namespace vl::desktop {

gdi::Bitmap RenderScreen();
// One window with its children, as it shows where nothing covers it (its region and layered
// attributes left aside).
gdi::Bitmap RenderWindow(win::HWND hwnd);

// The same written as PNG files; false when the file cannot be written (or hwnd is no window).
bool SaveScreenAsPng(const std::filesystem::path& path);
bool SaveWindowAsPng(win::HWND hwnd, const std::filesystem::path& path);

}  // namespace vl::desktop
