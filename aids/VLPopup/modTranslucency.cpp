#include "aids/VLPopup/modTranslucency.h"

#include "platform/gdi/window_paint.h"
#include "platform/win/window.h"

namespace vl::vlpopup {

bool SetTranslucency(win::HWND hwnd, std::uint8_t opacity) {
    // Only top-level windows can be layered: a message inside a visible parent fades its parent.
    win::HWND target = hwnd;
    for (win::HWND parent = win::GetParent(target); parent && win::IsWindowVisible(parent);
         parent = win::GetParent(target))
        target = parent;
    const win::StyleBits exStyle = win::GetWindowExStyle(target);
    if (!(exStyle & win::WS_EX_LAYERED))
        win::SetWindowExStyle(target, exStyle | win::WS_EX_LAYERED);
    return gdi::SetLayeredWindowAttributes(target, 0, opacity, gdi::LWA_ALPHA);
}

}  // namespace vl::vlpopup
