// The notification area ("tray"): icons that programs put there, with a tooltip and balloons,
// and the mouse notifications the user's clicks on them send to the owning window.
//
//   - An icon is named by its window and its identifier. Adding one that exists, or changing or
//     deleting one that does not, fails. The window must be a window of this process (the model
//     desktop's programs included); when it is destroyed its icons go with it, without messages.
//   - Texts are cut to what the platform's record holds: the tooltip to 127 characters, the
//     balloon text to 255 and its title to 63.
//   - The picture is taken from the icon handle when it is given (NIF_ICON): the caller may
//     destroy its handle afterwards, as on the platform.
//   - Notifications are posted to the window with the icon's callback message (none without
//     NIF_MESSAGE): wParam the icon's identifier, lParam the event. A click is the button's down
//     and up messages; a double click adds the double-click message and a second up. With
//     NOTIFYICON_VERSION set (NIM_SETVERSION), a left click is followed by NIN_SELECT and a right
//     click by WM_CONTEXTMENU. A balloon posts NIN_BALLOONSHOW when it appears, and
//     NIN_BALLOONUSERCLICK or NIN_BALLOONTIMEOUT when clicked or timed out (model::); an empty
//     balloon text (NIF_INFO) takes the balloon away with NIN_BALLOONHIDE.
// Failures answer false.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/cursors.h"
#include "platform/win/hooks.h"

namespace vl::win {

constexpr std::uint32_t NIM_ADD = 0;
constexpr std::uint32_t NIM_MODIFY = 1;
constexpr std::uint32_t NIM_DELETE = 2;
constexpr std::uint32_t NIM_SETFOCUS = 3;
constexpr std::uint32_t NIM_SETVERSION = 4;

constexpr UINT NIF_MESSAGE = 0x01;
constexpr UINT NIF_ICON = 0x02;
constexpr UINT NIF_TIP = 0x04;
constexpr UINT NIF_INFO = 0x10;

constexpr std::uint32_t NIIF_NONE = 0;
constexpr std::uint32_t NIIF_INFO = 1;
constexpr std::uint32_t NIIF_WARNING = 2;
constexpr std::uint32_t NIIF_ERROR = 3;

constexpr UINT NOTIFYICON_VERSION = 3;

// Notifications (lParam of the callback message) besides the mouse messages of hooks.h.
constexpr UINT WM_CONTEXTMENU = 0x007B;
constexpr UINT NIN_SELECT = WM_USER + 0;
constexpr UINT NIN_KEYSELECT = WM_USER + 1;
constexpr UINT NIN_BALLOONSHOW = WM_USER + 2;
constexpr UINT NIN_BALLOONHIDE = WM_USER + 3;
constexpr UINT NIN_BALLOONTIMEOUT = WM_USER + 4;
constexpr UINT NIN_BALLOONUSERCLICK = WM_USER + 5;

constexpr std::size_t kNotifyTipChars = 127;
constexpr std::size_t kNotifyInfoChars = 255;
constexpr std::size_t kNotifyInfoTitleChars = 63;

struct NotifyIconData {
    HWND hwnd = 0;
    UINT id = 0;
    UINT flags = 0;  // NIF_: which of the fields below to take
    UINT callbackMessage = 0;
    HICON icon = 0;
    std::u16string tip{};
    std::u16string info{};  // the balloon's text
    std::u16string infoTitle{};
    std::uint32_t timeoutMs = 0;  // how long the balloon stays (kept, not enforced)
    std::uint32_t infoFlags = NIIF_NONE;
    UINT version = 0;  // NIM_SETVERSION: 0 or NOTIFYICON_VERSION
};

bool Shell_NotifyIcon(std::uint32_t message, const NotifyIconData& data);

namespace model {

struct NotifyIcon {
    HWND hwnd = 0;
    UINT id = 0;
    UINT callbackMessage = 0;
    HICON icon = 0;        // the handle last given
    CursorImagePtr image;  // its picture, null when it was not an icon
    std::u16string tip;
    UINT version = 0;
    bool focused = false;  // NIM_SETFOCUS gave the notification area's focus back to it
    struct Balloon {
        std::u16string text, title;
        std::uint32_t timeoutMs = 0;
        std::uint32_t flags = 0;
    };
    std::optional<Balloon> balloon;  // the balloon shown now
};
// The icons in the notification area, in the order they were added.
std::vector<NotifyIcon> NotifyIcons();

enum class IconClick { Left, LeftDouble, Right, RightDouble };
// How a click's notifications reach the owner: posted, as the platform delivers them, or sent,
// for a caller on the owner's thread that must have the click handled before it returns (its
// procedure then runs at once, the program in the state the caller saw).
enum class IconDelivery { Post, Send };
// The user clicks an icon; false when there is no such icon.
bool ClickNotifyIcon(HWND hwnd, UINT id, IconClick click,
                     IconDelivery delivery = IconDelivery::Post);
// The user clicks the icon's balloon, or it times out; false when it shows none.
bool ClickBalloon(HWND hwnd, UINT id);
bool TimeOutBalloon(HWND hwnd, UINT id);

}  // namespace model

}  // namespace vl::win
