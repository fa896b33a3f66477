// Window surfaces: contexts of windows, invalidation and WM_PAINT, window regions and layered
// attributes.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi/window_paint.h"
#include "platform/win/message_queue.h"
#include "platform/win/window.h"
#include "platform/win/window_messages.h"
#include "platform/win/window_walk.h"

namespace vl::gdi::testing {
namespace {

// Drives the window painting functions from the test's own thread and checks the outcome in
// surface pixels, update regions and hit tests. MakeWindow gives the tests their windows, by
// default visible popups without a border; a window's surface is made when a painting call first
// needs it, and is then wholly invalid. WM_PAINT is either sent at once by UpdateWindow or waits
// in the queue until DoEvents runs it, so a test that counts posted paints has to pump.
// SurfacePixel reads back what drawing left.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// A window of the calling thread; `proc` (when given) is its procedure.
win::HWND MakeWindow(RECT rect, win::StyleBits style = win::WS_POPUP | win::WS_VISIBLE,
                     win::StyleBits exStyle = 0, win::WindowProc proc = nullptr) {
    win::RegisterClass({u"GdiTestWindow", nullptr});
    win::CreateWindowParams params;
    params.className = u"GdiTestWindow";
    params.style = style;
    params.exStyle = exStyle;
    params.rect = rect;
    const win::HWND hwnd = win::CreateWindow(params);
    // Set only after creation, so the procedure sees nothing that is sent while the window is
    // being made.
    if (proc) win::SetWindowProc(hwnd, win::MakeWndProc(std::move(proc)));
    return hwnd;
}

// Takes window coordinates, which match client coordinates only where there is no frame. The
// handle must be a window, as WindowSurface answers null otherwise.
COLORREF SurfacePixel(win::HWND hwnd, int x, int y) {
    return WindowSurface(hwnd)->Pixel(x, y);
}

TEST(WindowPaint, SeveralInvalidationsGiveOneWmPaintThatPaintsOnlyTheirArea) {
    // Declared before the window whose procedure refers to it, so that it is destroyed after it.
    std::vector<RECT> painted;
    const win::ScopedWindow window(MakeWindow(
        {10, 10, 110, 90}, win::WS_POPUP | win::WS_VISIBLE, 0,
        [&](win::HWND hwnd, win::UINT message, win::WPARAM w, win::LPARAM l) -> win::LRESULT {
            if (message != WM_PAINT) return win::DefWindowProc(hwnd, message, w, l);
            PAINTSTRUCT paint;
            auto dc = BeginPaint(hwnd, paint);
            painted.push_back(paint.rcPaint);
            // Fills the whole client area on purpose: only the context's clip keeps the pixels
            // outside the update region.
            dc->FillRect(win::GetClientRect(hwnd), Brush::Solid(kRed));
            EndPaint(hwnd, paint);
            return 0;
        }));
    ASSERT_TRUE(UpdateWindow(window));
    EXPECT_EQ(painted, (std::vector<RECT>{{0, 0, 100, 80}})) << "a new surface paints whole";
    GetDC(window)->FillRect({0, 0, 100, 80}, Brush::Solid(kWhite));
    painted.clear();

    // Neither call posts a message: the WM_PAINT posted when UpdateWindow made the surface is
    // still queued, and finds both areas when it runs.
    InvalidateRect(window, RECT{10, 10, 20, 20}, false);
    InvalidateRect(window, RECT{30, 10, 40, 20}, true);
    // The box spans both squares, but the region behind it leaves out x from 20 to 29.
    EXPECT_EQ(GetUpdateRect(window), (RECT{10, 10, 40, 20}));
    win::DoEvents();
    win::DoEvents();
    EXPECT_EQ(painted, (std::vector<RECT>{{10, 10, 40, 20}}));
    EXPECT_EQ(SurfacePixel(window, 15, 15), kRed);
    EXPECT_EQ(SurfacePixel(window, 25, 15), kWhite) << "between the two areas: not invalid";
    EXPECT_EQ(SurfacePixel(window, 35, 15), kRed);
    EXPECT_TRUE(GetUpdateRgn(window).IsEmpty());
}

TEST(WindowPaint, AProcedureThatDoesNotPaintIsNotAskedAgain) {
    int paints = 0;
    const win::ScopedWindow window(
        MakeWindow({0, 0, 50, 50}, win::WS_POPUP | win::WS_VISIBLE, 0,
                   [&](win::HWND hwnd, win::UINT message, win::WPARAM w, win::LPARAM l) {
                       if (message == WM_PAINT) ++paints;
                       return win::DefWindowProc(hwnd, message, w, l);
                   }));
    // The new surface has already posted the one WM_PAINT. When it returns without a BeginPaint,
    // DeliverPaint empties the update region itself, so further pumping finds nothing.
    InvalidateRect(window, std::nullopt, true);
    for (int i = 0; i < 3; ++i)
        win::DoEvents();
    EXPECT_EQ(paints, 1);
    EXPECT_TRUE(GetUpdateRgn(window).IsEmpty());
    EXPECT_FALSE(InvalidateRect(0x7FFFFFF0, std::nullopt, true)) << "not a window";
    EXPECT_FALSE(GetDC(0x7FFFFFF0).has_value());
}

TEST(WindowPaint, ClientContextsSitInsideTheFrameAndWindowRegionsCutDrawingAndThePointer) {
    const win::ScopedWindow window(
        MakeWindow({100, 100, 160, 140}, win::WS_POPUP | win::WS_BORDER | win::WS_VISIBLE));
    // The window is 60 by 40, and one pixel of border on each side leaves 58 by 38.
    ASSERT_EQ(win::GetClientRect(window), (RECT{0, 0, 58, 38}));
    GetDC(window)->SetPixel(0, 0, kRed);
    EXPECT_EQ(GetWindowDC(window)->GetPixel(1, 1), kRed)
        << "the client area starts inside the border";
    EXPECT_EQ(GetDC(window)->SetPixel(58, 0, kRed), CLR_INVALID) << "outside the client area";

    ASSERT_TRUE(SetWindowRgn(window, Region::RoundRect({0, 0, 60, 40}, 30, 30), false));
    // The context copies the window region when it is got, so it is asked for after SetWindowRgn.
    GetWindowDC(window)->FillRect({0, 0, 60, 40}, Brush::Solid(RGB(0, 0, 255)));
    EXPECT_NE(SurfacePixel(window, 0, 0), RGB(0, 0, 255)) << "the corner is outside the region";
    EXPECT_EQ(SurfacePixel(window, 30, 20), RGB(0, 0, 255));
    // Screen point (100, 100) is the window's own (0, 0), and (130, 120) is its (30, 20).
    EXPECT_NE(win::WindowFromPoint({100, 100}), window.get())
        << "the pointer passes the cut corner";
    EXPECT_EQ(win::WindowFromPoint({130, 120}), window.get());
    ASSERT_TRUE(SetWindowRgn(window, std::nullopt, false));
    EXPECT_EQ(win::WindowFromPoint({100, 100}), window.get());
}

TEST(WindowPaint, AResizedWindowKeepsItsPixelsAndIsWhollyInvalid) {
    const win::ScopedWindow window(MakeWindow({0, 0, 20, 20}));
    UpdateWindow(window);
    GetDC(window)->SetPixel(5, 5, kRed);
    win::MoveWindow(window, 0, 0, 40, 30);
    // This call remakes the surface and invalidates it; GetUpdateRect alone does neither, so it
    // must come after.
    EXPECT_EQ(WindowSurface(window)->size(), (SIZE{40, 30}));
    EXPECT_EQ(SurfacePixel(window, 5, 5), kRed);
    EXPECT_EQ(GetUpdateRect(window), (RECT{0, 0, 40, 30}));
}

TEST(WindowPaint, LayeredAttributesNeedTheLayeredStyleAndStartUnset) {
    const win::ScopedWindow plain(MakeWindow({0, 0, 10, 10}));
    EXPECT_FALSE(SetLayeredWindowAttributes(plain, 0, 128, LWA_ALPHA));
    const win::ScopedWindow layered(
        MakeWindow({0, 0, 10, 10}, win::WS_POPUP | win::WS_VISIBLE, win::WS_EX_LAYERED));
    // Unset is told apart from default values: nothing is answered until the first successful set.
    EXPECT_FALSE(GetLayeredWindowAttributes(layered).has_value());
    ASSERT_TRUE(SetLayeredWindowAttributes(layered, RGB(1, 2, 3), 250, LWA_ALPHA | LWA_COLORKEY));
    const auto attributes = GetLayeredWindowAttributes(layered);
    ASSERT_TRUE(attributes.has_value());
    EXPECT_EQ(attributes->alpha, 250);
    EXPECT_EQ(attributes->key, RGB(1, 2, 3));
    EXPECT_EQ(attributes->flags, LWA_ALPHA | LWA_COLORKEY);
}

}  // namespace
}  // namespace vl::gdi::testing
