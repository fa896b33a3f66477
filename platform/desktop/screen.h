// The model screen: its size in pixels (the desktop window's rectangle), its resolution, and the
// work area that the taskbar leaves. 1920 x 1080 pixels at 96 dots per inch (15 twips per pixel)
// until a test says otherwise.
#pragma once

#include "platform/win/window_types.h"

namespace vl::desktop {

int ScreenWidth();
int ScreenHeight();
// Logical pixels per inch, the same both ways.
int PixelsPerInch();
// Twips (1/1440 inch) per pixel: 15 at 96 dots per inch.
int TwipsPerPixelX();
int TwipsPerPixelY();
// The screen less a visible taskbar ("Shell_TrayWnd") docked along one of its edges.
win::RECT WorkArea();

namespace model {
// Sets the screen; the desktop window takes the new size. Windows keep their places.
void SetScreen(int width, int height, int pixelsPerInch = 96);
}  // namespace model

}  // namespace vl::desktop
