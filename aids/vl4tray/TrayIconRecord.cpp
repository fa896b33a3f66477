/*
 * Keeps one notification-area icon in step with the state held for the whole process. Setters
 * store their value first and, while the icon is shown, send it on with a modify request; a hidden
 * icon gets the stored icon and tooltip when it is next added. Data builds every request from the
 * same fields, so the window must be set before anything is sent. Calls to Join and Leave must
 * balance, since the count decides when everything is reset.
 */
#include "aids/vl4tray/TrayIconRecord.h"

#include "platform/base/text.h"

namespace vl::vl4tray {
namespace {

std::string CutTo(std::string text, std::size_t chars) {
    if (text.size() > chars) text.resize(chars);
    return text;
}

}  // namespace

// TearDown resets this object in place, so references to it stay valid and a later control can
// join again.
TrayIconRecord& TrayIconRecord::Process() {
    static TrayIconRecord record;
    return record;
}

void TrayIconRecord::Join() {
    ++controls_;
}

void TrayIconRecord::Leave() {
    if (--controls_ == 0) TearDown();
}

// Hide must run first, because it needs the window and the shown flag that the reset clears.
void TrayIconRecord::TearDown() {
    Hide();
    if (icon_) win::DestroyIcon(icon_);
    *this = TrayIconRecord();
}

// All fields are filled each time; the flags tell the platform which of them to read.
win::NotifyIconData TrayIconRecord::Data(win::UINT flags) const {
    return {.hwnd = window_,
            .id = kIconId,
            .flags = flags,
            .callbackMessage = kCallbackMessage,
            .icon = icon_,
            .tip = text::FromAnsi(tip_),
            .info = text::FromAnsi(info_),
            .infoTitle = text::FromAnsi(infoTitle_),
            .timeoutMs = timeoutMs_,
            .infoFlags = infoFlags_};
}

bool TrayIconRecord::Modify(win::UINT flags) {
    return win::Shell_NotifyIcon(win::NIM_MODIFY, Data(flags));
}

void TrayIconRecord::SetIcon(win::HICON icon) {
    if (icon_) win::DestroyIcon(icon_);
    icon_ = icon;
    if (shown_) Modify(kIconFlags);
}

bool TrayIconRecord::Show(win::HWND window) {
    if (window_ != window) {
        // This must come before window_ changes, since the icon is deleted by its window and
        // identifier.
        Hide();  // one icon per process: shown for another window, it moves
        window_ = window;
    }
    return ShowAgain();
}

bool TrayIconRecord::ShowAgain() {
    // A failed modify means the icon is no longer there, so control falls through to adding it.
    if (shown_ && Modify(kIconFlags)) return true;  // there already: refreshed, nothing changes
    shown_ = win::Shell_NotifyIcon(win::NIM_ADD, Data(kIconFlags));
    if (shown_) {
        // The notifications the control's window expects: NIN_SELECT, NIN_KEYSELECT and
        // WM_CONTEXTMENU besides the mouse messages.
        auto version = Data(0);
        // The version is set after the add because it applies to an existing icon.
        version.version = win::NOTIFYICON_VERSION;
        win::Shell_NotifyIcon(win::NIM_SETVERSION, version);
    }
    return shown_;
}

void TrayIconRecord::Hide() {
    if (!shown_) return;
    win::Shell_NotifyIcon(win::NIM_DELETE, Data(0));
    shown_ = false;
}

void TrayIconRecord::SetTip(std::string ansi) {
    tip_ = CutTo(std::move(ansi), kTipChars);
    if (shown_) Modify(kIconFlags);
}

bool TrayIconRecord::Balloon(std::string text, std::string caption, std::int16_t seconds) {
    // Seconds become milliseconds: 10 gives 10000.
    timeoutMs_ = static_cast<std::uint32_t>(std::int32_t(seconds) * 1000);
    infoFlags_ = win::NIIF_INFO;
    info_ = CutTo(std::move(text), kInfoChars);
    infoTitle_ = CutTo(std::move(caption), kInfoTitleChars);
    if (!shown_) return true;  // kept; the next show does not send it
    return Modify(kBalloonFlags);
}

void TrayIconRecord::RestoreFocus() {
    win::Shell_NotifyIcon(win::NIM_SETFOCUS, Data(0));
}

void TrayIconRecord::WindowGone(win::HWND window) {
    // Another control's window may end without touching an icon that is shown for this one.
    if (window_ != window) return;
    Hide();
    window_ = 0;
}

}  // namespace vl::vl4tray
