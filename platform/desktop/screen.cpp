#include "platform/desktop/screen.h"

#include <atomic>

#include "platform/win/window.h"
#include "platform/win/window_walk.h"

namespace vl::desktop {
namespace {

std::atomic<int> gPixelsPerInch{96};

}  // namespace

int ScreenWidth() {
    return win::GetWindowRect(win::GetDesktopWindow()).width();
}

int ScreenHeight() {
    return win::GetWindowRect(win::GetDesktopWindow()).height();
}

int PixelsPerInch() {
    return gPixelsPerInch;
}

int TwipsPerPixelX() {
    return 1440 / gPixelsPerInch;
}

int TwipsPerPixelY() {
    return 1440 / gPixelsPerInch;
}

win::RECT WorkArea() {
    win::RECT area = win::GetWindowRect(win::GetDesktopWindow());
    const win::HWND taskbar = win::FindWindow(u"Shell_TrayWnd", std::nullopt);
    if (!taskbar || !win::IsWindowVisible(taskbar)) return area;
    const win::RECT bar = win::GetWindowRect(taskbar);
    const bool spansWidth = bar.left <= area.left && bar.right >= area.right;
    const bool spansHeight = bar.top <= area.top && bar.bottom >= area.bottom;
    if (spansWidth && bar.bottom >= area.bottom)
        area.bottom = bar.top;
    else if (spansWidth && bar.top <= area.top)
        area.top = bar.bottom;
    else if (spansHeight && bar.left <= area.left)
        area.left = bar.right;
    else if (spansHeight && bar.right >= area.right)
        area.right = bar.left;
    return area;
}

void model::SetScreen(int width, int height, int pixelsPerInch) {
    gPixelsPerInch = pixelsPerInch > 0 ? pixelsPerInch : 96;
    win::SetWindowPos(win::GetDesktopWindow(), 0, 0, 0, width, height,
                      win::SWP_NOZORDER | win::SWP_NOACTIVATE);
}

}  // namespace vl::desktop
