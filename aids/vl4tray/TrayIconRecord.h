// The icon record: the one notification-area icon of this process (identifier 1, callback message
// WM_USER + 123), shared by every tray control of the process. It keeps what the platform's ANSI
// notification record keeps (the tooltip, the balloon's text and caption, each cut to its field),
// whether the icon is in the notification area, the loaded icon, and the last mouse notification.
//
// The record is torn down when the last control of the process goes, as the platform unloads a
// control library nobody uses: the icon is removed and the loaded icon destroyed. The icon also
// leaves the notification area with the window it was shown for, and the record then knows it is
// no longer shown.
//
// Single-threaded: the controls and their windows live on the host's user-interface thread.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win/cursors.h"
#include "platform/win/message_types.h"
#include "platform/win/notify_icon.h"

namespace vl::vl4tray {

inline constexpr win::UINT kIconId = 1;
inline constexpr win::UINT kCallbackMessage = win::WM_USER + 123;                         // 0x47B
inline constexpr win::UINT kIconFlags = win::NIF_MESSAGE | win::NIF_ICON | win::NIF_TIP;  // 7
inline constexpr win::UINT kBalloonFlags = kIconFlags | win::NIF_INFO;                    // 0x17
// The record's text fields, without their terminating zero.
inline constexpr std::size_t kTipChars = 63;
inline constexpr std::size_t kInfoChars = 255;
inline constexpr std::size_t kInfoTitleChars = 63;

class TrayIconRecord {
public:
    // The record of this process.
    static TrayIconRecord& Process();

    // Each control joins at its creation and leaves at its end; the last to leave tears the
    // record down.
    void Join();
    void Leave();

    bool shown() const { return shown_; }
    win::HWND window() const { return window_; }
    const std::string& tip() const { return tip_; }

    // Takes the icon (0: none), destroying the one held; the shown icon changes at once.
    void SetIcon(win::HICON icon);
    // Puts the icon into the notification area for `window` (the icon moves there when it was
    // shown for another window). False when the notification area refuses.
    bool Show(win::HWND window);
    // Adds the icon again for the record's window (it may have been taken away); true when it is
    // in the notification area afterwards.
    bool ShowAgain();
    void Hide();
    // ANSI text, cut to 63 characters; the shown tooltip changes at once.
    void SetTip(std::string ansi);
    // Sends a balloon; while the icon is hidden it is only kept (and true). False when the
    // notification area refuses it.
    bool Balloon(std::string text, std::string caption, std::int16_t seconds);
    void RestoreFocus();
    // The window is being destroyed: an icon shown for it goes with it.
    void WindowGone(win::HWND window);

    win::UINT lastNotification = 0;

private:
    win::NotifyIconData Data(win::UINT flags) const;
    bool Modify(win::UINT flags);
    void TearDown();

    int controls_ = 0;
    win::HWND window_ = 0;
    bool shown_ = false;
    win::HICON icon_ = 0;
    std::string tip_, info_, infoTitle_;
    std::uint32_t timeoutMs_ = 0;
    std::uint32_t infoFlags_ = win::NIIF_NONE;
};

}  // namespace vl::vl4tray
