/*
 * Maps a notification code to an event and to the new last mouse notification. It holds no state:
 * the caller passes the last code in and must store the one returned, or clicks are not
 * recognised.
 */
#include "aids/vl4tray/TrayNotifications.h"

#include "platform/win/notify_icon.h"

namespace vl::vl4tray {

NotificationOutcome Interpret(win::LPARAM notification, win::UINT last) {
    using namespace vl::win;
    // A value that does not fit 32 bits is ignored and leaves the remembered code as it was.
    if (notification < 0 || notification > LPARAM(0xFFFFFFFF)) return {std::nullopt, false, last};
    const auto code = static_cast<UINT>(notification);
    switch (code) {
        case WM_RBUTTONDBLCLK:
            return {DISPID_Vl4tray_rightdblclick, false, code};
        case WM_LBUTTONDBLCLK:
            return {DISPID_Vl4tray_leftdbclick, false, code};
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
            return {std::nullopt, false, code};
        // In a double click the second release follows WM_LBUTTONDBLCLK, not a press, so it raises
        // no further click.
        case WM_LBUTTONUP:
            if (last == WM_LBUTTONDOWN) return {DISPID_Vl4tray_leftclick, false, code};
            return {std::nullopt, false, code};
        case WM_RBUTTONUP:
            if (last == WM_RBUTTONDOWN) return {DISPID_Vl4tray_rightclick, false, code};
            return {std::nullopt, false, code};
        case NIN_BALLOONUSERCLICK:
        case NIN_KEYSELECT:
        case WM_CONTEXTMENU:
            return {DISPID_Vl4tray_balloonClick, false, last};
        case NIN_BALLOONTIMEOUT:
        case NIN_BALLOONHIDE:
            return {DISPID_Vl4tray_balloonHide, false, last};
        case NIN_SELECT:
            return {DISPID_Vl4tray_balloonClick, true, last};
        // Other codes, such as mouse moves, keep `last`, so they do not break up a press and its
        // release.
        default:
            return {std::nullopt, false, last};
    }
}

}  // namespace vl::vl4tray
