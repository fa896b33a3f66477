// qlMessageHandler: the hidden top-level window "VL4WebMessageWindow" through which the browser
// helper, a program of the same user, reports to the control: navigation records by
// WM_COPYDATA, a halt check (2024, lParam: a browser window) and repaint requests (2034).
//
// A record is read only when its WM_COPYDATA has dwData 0 and exactly kRecordSize bytes; it is
// copied before anything acts on it. Records come only from processes of the same user: the
// window layer delivers messages from other processes only over the user's own runtime folder
// and checks the credentials of every peer. Each control has windows of its own: what arrives at
// a window goes to the control that made it, so that two controls in one process each hear
// their own; once that control is gone, it is dropped. The control's timer 2000 runs on its
// window too, so its WM_TIMER is handed to the control as well.
#pragma once

#include <map>
#include <optional>
#include <span>

#include "htmlctrl/control/CHtmlctrlCtrl.h"
#include "platform/win/window_types.h"

namespace vl::htmlctrl {

inline constexpr std::u16string_view kMessageWindowClass = u"VL4WebMessageWindow";
inline constexpr UINT kHaltMessage = win::WM_USER + 1000;          // 2024
inline constexpr UINT kNoEffectMessage = win::WM_USER + 1002;      // 2026
inline constexpr UINT kTimerRestartMessage = win::WM_USER + 1010;  // 2034

// The record: type (signed 32 bits), the address in 1024 UTF-16 units ending at the first null,
// the browser window (32 bits) and 8 bytes not read; little-endian.
inline constexpr std::size_t kRecordSize = 2064;
inline constexpr std::size_t kRecordUrlUnits = 1024;
inline constexpr std::size_t kRecordWindowOffset = 4 + 2 * kRecordUrlUnits;

// The record in the bytes of a WM_COPYDATA, or nothing when its kind or size is not the record's.
std::optional<NavigationRecord> ReadNavigationRecord(std::uintptr_t dwData,
                                                     std::span<const std::byte> bytes);

class qlMessageHandler {
public:
    static qlMessageHandler& instance();

    // A new window for `control` each call (its host's init); the control keeps only its
    // newest, which destroyWindow destroys with it. Its older windows stay, hearing nothing
    // once it is gone. A null control makes a window that hears nothing.
    bool createWindow(CHtmlctrlCtrl* control);
    bool destroyWindow(const CHtmlctrlCtrl* control);
    // The control's newest window; 0 when it has none.
    win::HWND window(const CHtmlctrlCtrl* control) const;

private:
    static win::LRESULT windowProc(win::HWND hwnd, UINT message, win::WPARAM wParam,
                                   win::LPARAM lParam);
    // The control a window was made for, while it lives.
    CHtmlctrlCtrl* controlOf(win::HWND hwnd) const;

    bool m_classRegistered = false;
    std::map<win::HWND, CHtmlctrlCtrl*> m_owners;        // every window of the class that lives
    std::map<const CHtmlctrlCtrl*, win::HWND> m_newest;  // each control's newest window
};

}  // namespace vl::htmlctrl
