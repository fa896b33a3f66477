// Painting windows: each window has a surface of its own (the whole window rectangle, frame
// included) that its device contexts draw into, an update region that WM_PAINT repaints, and
// optionally a window region and layered-window attributes, which the desktop applies when it
// composes the screen (platform/desktop/screen.h).
//
// Invalidation and WM_PAINT. InvalidateRect and InvalidateRgn add to the window's update region
// (client coordinates) and make sure one WM_PAINT is on its way to the window's thread: it is
// posted once, and when it is dispatched the window procedure gets WM_PAINT if the update region
// is still not empty then. BeginPaint gives a context clipped to the update region and empties
// it; a procedure that does not call BeginPaint for a WM_PAINT has its update region emptied
// anyway (as the platform's default handling does), so WM_PAINT never repeats by itself.
// UpdateWindow sends WM_PAINT at once (waiting, from another thread) when there is something to
// paint. A new surface, and a surface whose window changed size, is wholly invalid; a surface is
// made when a call here first needs it, so a program paints a window it shows by calling
// UpdateWindow, or by pumping after anything touched it.
//
// A surface keeps at most the screen's size of its window from the window's top-left corner: the
// screen mask's bands are windows far larger than the screen, of which only that much ever shows.
//
// Nothing erases for the window: PAINTSTRUCT::fErase tells the procedure that the caller asked
// for the background to be erased, and the procedure paints every pixel of the area it is given.
//
// Threads. Any thread may get a window's context and draw (another program drawing into a
// browser window does), invalidate, or set its region and attributes; each drawing call is whole
// (bitmap.h). WM_PAINT runs on the window's thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/gdi/dc.h"
#include "platform/gdi/region.h"
#include "platform/win/window_types.h"

namespace vl::gdi {

using win::HWND;

constexpr win::UINT WM_PAINT = 0x000F;

// A context for the window's client area, clipped to it (and to the window region); for 0 or
// the desktop window, the screen's background. Nothing for a handle that is not a window.
std::optional<DC> GetDC(HWND hwnd);
// The same for the whole window, its frame included.
std::optional<DC> GetWindowDC(HWND hwnd);

// Adds the rectangle (client coordinates; nullopt: the whole client area) or the region to the
// update region. False when hwnd is not a window.
bool InvalidateRect(HWND hwnd, const std::optional<RECT>& rect, bool erase);
bool InvalidateRgn(HWND hwnd, const std::optional<Region>& region, bool erase);
// Takes the rectangle (nullopt: everything) out of the update region.
bool ValidateRect(HWND hwnd, const std::optional<RECT>& rect);
// The update region and the smallest rectangle around it (empty: nothing to paint).
Region GetUpdateRgn(HWND hwnd);
RECT GetUpdateRect(HWND hwnd);
// Sends WM_PAINT now when the update region is not empty; false when hwnd is not a window.
bool UpdateWindow(HWND hwnd);

struct PAINTSTRUCT {
    RECT rcPaint{};       // the area to paint, client coordinates
    bool fErase = false;  // an invalidation asked for the background to be erased
};
// For WM_PAINT: a context clipped to the update region, which becomes empty. Nothing for a
// handle that is not a window.
std::optional<DC> BeginPaint(HWND hwnd, PAINTSTRUCT& paint);
void EndPaint(HWND hwnd, const PAINTSTRUCT& paint);

// The window region (window coordinates): only its pixels show and take the pointer
// (WindowFromPoint). nullopt gives the window its whole rectangle back. Answers false when hwnd
// is not a window.
bool SetWindowRgn(HWND hwnd, std::optional<Region> region, bool redraw);
std::optional<Region> GetWindowRgn(HWND hwnd);

// Layered windows (WS_EX_LAYERED): a constant alpha and a colour key. A layered window shows
// only after its attributes are set.
constexpr std::uint32_t LWA_COLORKEY = 0x1;
constexpr std::uint32_t LWA_ALPHA = 0x2;
struct LayeredAttributes {
    COLORREF key = 0;
    std::uint8_t alpha = 255;
    std::uint32_t flags = 0;
};
// False when hwnd is not a window or lacks WS_EX_LAYERED.
bool SetLayeredWindowAttributes(HWND hwnd, COLORREF key, std::uint8_t alpha, std::uint32_t flags);
std::optional<LayeredAttributes> GetLayeredWindowAttributes(HWND hwnd);

// For the desktop's composition: the window's surface (made and invalidated when missing or of
// another size than the window) and the screen's background.
std::shared_ptr<const Bitmap> WindowSurface(HWND hwnd);
std::shared_ptr<const Bitmap> ScreenBackground();

}  // namespace vl::gdi
