/*
 * Keeps one process-wide list of tray icons behind a mutex and turns changes to it, and simulated
 * clicks, into callback messages for the owning window. Shell_NotifyIcon edits the list, while the
 * model functions copy it, click an icon or end its balloon. Code that has to notify works out the
 * events and copies the callback message under the lock, then delivers them after releasing it. A
 * watch attached to the window removes its icons when the window is destroyed.
 */
#include "platform/win/notify_icon.h"

#include <algorithm>
#include <mutex>

#include "platform/win/window_attachment.h"
#include "platform/win/window_input.h"
#include "platform/win/window_messages.h"

namespace vl::win {
namespace {

using model::NotifyIcon;

constexpr std::string_view kNotifyIconWatchKey = "shell.notifyicons";

struct NotificationArea {
    std::mutex mutex;
    // Holds at most one icon for each pair of hwnd and id, since NIM_ADD refuses a second; erasing
    // keeps the others in order.
    std::vector<NotifyIcon> icons;

    // The caller must hold the mutex, and go on holding it while it uses the iterator: a push_back
    // or erase by another thread would invalidate it.
    std::vector<NotifyIcon>::iterator FindLocked(HWND hwnd, UINT id) {
        return std::find_if(icons.begin(), icons.end(),
                            [&](const NotifyIcon& i) { return i.hwnd == hwnd && i.id == id; });
    }
};

NotificationArea& Area() {
    static NotificationArea* area = new NotificationArea;  // threads may outlive static destruction
    return *area;
}

// Takes a window's icons away when it goes.
class NotifyIconWatch : public WindowAttachment {
public:
    void WindowDestroyed(HWND hwnd) override {
        auto& area = Area();
        std::lock_guard lock(area.mutex);
        std::erase_if(area.icons, [&](const NotifyIcon& i) { return i.hwnd == hwnd; });
    }
};

// The limit counts char16_t units: with a limit of 127, a text of 130 units keeps its first 127
// and a shorter one is kept whole.
std::u16string CutTo(const std::u16string& text, std::size_t limit) {
    return text.substr(0, std::min(text.size(), limit));
}

// Takes the fields `data.flags` names; answers the notifications owed (balloon shown or hidden).
std::vector<UINT> ApplyLocked(NotifyIcon& icon, const NotifyIconData& data) {
    // The events are returned, not posted here, because the caller still holds the mutex.
    std::vector<UINT> owed;
    if (data.flags & NIF_MESSAGE) icon.callbackMessage = data.callbackMessage;
    if (data.flags & NIF_ICON) {
        icon.icon = data.icon;
        icon.image = CursorImageOf(data.icon);
    }
    if (data.flags & NIF_TIP) icon.tip = CutTo(data.tip, kNotifyTipChars);
    if (data.flags & NIF_INFO) {
        // NIN_BALLOONHIDE is owed only if a balloon was up, so clearing twice notifies once.
        if (data.info.empty()) {
            if (icon.balloon) owed.push_back(NIN_BALLOONHIDE);
            icon.balloon.reset();
        } else {
            // A new balloon replaces one already shown; only NIN_BALLOONSHOW is owed then, with no
            // hide for the old one.
            icon.balloon = NotifyIcon::Balloon{CutTo(data.info, kNotifyInfoChars),
                                               CutTo(data.infoTitle, kNotifyInfoTitleChars),
                                               data.timeoutMs, data.infoFlags};
            owed.push_back(NIN_BALLOONSHOW);
        }
    }
    return owed;
}

void NotifyOwner(HWND hwnd, UINT callbackMessage, UINT id, const std::vector<UINT>& events) {
    if (!callbackMessage) return;
    for (const UINT event : events)
        PostMessage(hwnd, callbackMessage, WPARAM(id), LPARAM(event));
}

// A balloon goes away with `event`; false when there was none.
bool EndBalloon(HWND hwnd, UINT id, UINT event) {
    UINT callback = 0;
    {
        auto& area = Area();
        std::lock_guard lock(area.mutex);
        const auto it = area.FindLocked(hwnd, id);
        // Resetting the balloon under the same lock as this test lets only one caller end it: if a
        // click and a time-out race, the second gets false and posts nothing.
        if (it == area.icons.end() || !it->balloon) return false;
        it->balloon.reset();
        callback = it->callbackMessage;
    }
    NotifyOwner(hwnd, callback, id, {event});
    return true;
}

}  // namespace

bool Shell_NotifyIcon(std::uint32_t message, const NotifyIconData& data) {
    // The watch is attached before the icon is listed, so a window that cannot carry one never
    // gets an icon. Later adds for the window find the watch and reuse it.
    if (message == NIM_ADD && !WindowAttachmentOf(data.hwnd, kNotifyIconWatchKey) &&
        !AttachToWindow(data.hwnd, kNotifyIconWatchKey, std::make_shared<NotifyIconWatch>()))
        return false;  // not a window of this process
    std::vector<UINT> owed;
    UINT callback = 0;
    {
        auto& area = Area();
        std::lock_guard lock(area.mutex);
        const auto it = area.FindLocked(data.hwnd, data.id);
        const bool exists = it != area.icons.end();
        switch (message) {
            case NIM_ADD: {
                if (exists) return false;
                NotifyIcon icon;
                icon.hwnd = data.hwnd;
                icon.id = data.id;
                // The callback is read after the fields are applied, so a call with both
                // NIF_MESSAGE and NIF_INFO already sends its balloon event through the new
                // callback message.
                owed = ApplyLocked(icon, data);
                callback = icon.callbackMessage;
                area.icons.push_back(std::move(icon));
                break;
            }
            case NIM_MODIFY:
                if (!exists) return false;
                owed = ApplyLocked(*it, data);
                callback = it->callbackMessage;
                break;
            case NIM_DELETE:
                if (!exists) return false;
                // Deleting returns at once and posts nothing, even when a balloon is showing.
                area.icons.erase(it);
                return true;
            case NIM_SETFOCUS:
                if (!exists) return false;
                // The focus is single across the whole area, so icons of other windows lose it
                // too.
                for (auto& icon : area.icons)
                    icon.focused = false;
                it->focused = true;
                return true;
            case NIM_SETVERSION:
                if (!exists || (data.version != 0 && data.version != NOTIFYICON_VERSION))
                    return false;
                it->version = data.version;
                return true;
            default:
                return false;
        }
    }
    NotifyOwner(data.hwnd, callback, data.id, owed);
    return true;
}

std::vector<NotifyIcon> model::NotifyIcons() {
    auto& area = Area();
    std::lock_guard lock(area.mutex);
    // The copy is made before the lock is released, so the caller gets a snapshot that later
    // changes do not touch.
    return area.icons;
}

bool model::ClickNotifyIcon(HWND hwnd, UINT id, IconClick click, IconDelivery delivery) {
    UINT callback = 0;
    bool versioned = false;
    {
        auto& area = Area();
        std::lock_guard lock(area.mutex);
        const auto it = area.FindLocked(hwnd, id);
        if (it == area.icons.end()) return false;
        callback = it->callbackMessage;
        versioned = it->version >= NOTIFYICON_VERSION;
    }
    // The shell hands the icon's owner the right to come to the front, as the user's click was
    // meant for it.
    NoteUserInput(hwnd);
    const bool left = click == IconClick::Left || click == IconClick::LeftDouble;
    const bool twice = click == IconClick::LeftDouble || click == IconClick::RightDouble;
    const UINT down = left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
    const UINT up = left ? WM_LBUTTONUP : WM_RBUTTONUP;
    // A LeftDouble on a versioned icon gives WM_LBUTTONDOWN, WM_LBUTTONUP, NIN_SELECT,
    // WM_LBUTTONDBLCLK, WM_LBUTTONUP; without the version NIN_SELECT drops out. The selection
    // event comes once, after the first up.
    std::vector<UINT> events{down, up};
    if (versioned) events.push_back(left ? NIN_SELECT : WM_CONTEXTMENU);
    if (twice) {
        events.push_back(left ? WM_LBUTTONDBLCLK : WM_RBUTTONDBLCLK);
        events.push_back(up);
    }
    // The mutex is free by now, which sending needs: the window procedure may call
    // Shell_NotifyIcon, and that takes the same lock. As callback is a copy, the remaining events
    // still go out if the procedure deletes the icon.
    if (delivery == IconDelivery::Post) {
        NotifyOwner(hwnd, callback, id, events);
        return true;
    }
    // Without a callback message the icon notifies nothing, sent or posted.
    for (const UINT event : events)
        if (callback) SendMessage(hwnd, callback, WPARAM(id), LPARAM(event));
    return true;
}

bool model::ClickBalloon(HWND hwnd, UINT id) {
    return EndBalloon(hwnd, id, NIN_BALLOONUSERCLICK);
}

bool model::TimeOutBalloon(HWND hwnd, UINT id) {
    return EndBalloon(hwnd, id, NIN_BALLOONTIMEOUT);
}

}  // namespace vl::win
