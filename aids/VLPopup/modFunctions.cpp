/*
 * Turns the desktop layer's pixel values into twips, horizontal ones by the X factor and vertical
 * ones by the Y factor.
 */
#include "aids/VLPopup/modFunctions.h"

#include "platform/desktop/pointer.h"
#include "platform/desktop/screen.h"
#include "platform/win/window.h"

namespace vl::vlpopup {

int TwipsPerPixelX() {
    return desktop::TwipsPerPixelX();
}
int TwipsPerPixelY() {
    return desktop::TwipsPerPixelY();
}

int WorkAreaWidth() {
    // At 15 twips per pixel, a right edge of 1920 pixels gives 28800.
    return desktop::WorkArea().right * TwipsPerPixelX();
}
int WorkAreaHeight() {
    return desktop::WorkArea().bottom * TwipsPerPixelY();
}

int ParentWidth(win::HWND parent) {
    if (parent == 0) return WorkAreaWidth();
    return win::GetWindowRect(parent).width() * TwipsPerPixelX();
}
int ParentHeight(win::HWND parent) {
    if (parent == 0) return WorkAreaHeight();
    return win::GetWindowRect(parent).height() * TwipsPerPixelY();
}

bool IsMouseOver(win::HWND hwnd) {
    const win::RECT r = win::GetWindowRect(hwnd);
    const win::POINT p = desktop::GetCursorPos();
    // Pointer and rectangle are both in screen pixels, so nothing is converted here.
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

void MakeTopmost(win::HWND hwnd) {
    // The zero position and size are ignored because of SWP_NOMOVE and SWP_NOSIZE.
    win::SetWindowPos(
        hwnd, win::HWND_TOPMOST, 0, 0, 0, 0,
        win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOACTIVATE | win::SWP_SHOWWINDOW);
}

}  // namespace vl::vlpopup
