/*
 * Sets a mask window's look when it is made, then its opacity, place and visibility as callers
 * ask.
 */
#include "aids/Shadeover/MaskWindow.h"

#include "platform/gdi/window_paint.h"
#include "platform/win/window.h"

namespace vl::shadeover {

void MaskWindow::Design() {
    BorderStyle(forms::kBorderNone);
    ShowInTaskbar(false);
    ControlBox(false);
    Move(0, 0, designWidth_, designHeight_);
    BackColor(0x00C0FFFF);
}

void MaskWindow::Form_Load() {
    win::SetWindowExStyle(hWnd(), win::GetWindowExStyle(hWnd()) | win::WS_EX_LAYERED);
    Topmost(true);
}

void MaskWindow::setOpacity(int opacity) {
    // Opacity 10 gives alpha 250; 11 would give 275, which the cast would wrap to 19.
    gdi::SetLayeredWindowAttributes(hWnd(), 0, static_cast<std::uint8_t>(opacity * 25),
                                    gdi::LWA_ALPHA);
}

void MaskWindow::Place(int left, int top, int width, int height) {
    // Compared before Move, which replaces the old size; a move alone asks for no repaint, as the
    // window is one plain colour.
    const bool resized = width != Width() || height != Height();
    Move(left, top, width, height);
    if (resized) gdi::InvalidateRect(hWnd(), std::nullopt, false);
}

void MaskWindow::ShowWithoutActivation() {
    win::ShowWindow(hWnd(), win::SW_SHOWNA);
}

void MaskWindow::RaiseToTop() {
    // SWP_NOMOVE and SWP_NOSIZE make the four zeros ignored.
    win::SetWindowPos(hWnd(), win::HWND_TOPMOST, 0, 0, 0, 0,
                      win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOACTIVATE);
}

}  // namespace vl::shadeover
