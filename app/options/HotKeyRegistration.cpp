/*
 * Keeps one system hot key in step with a wanted combination, an enabled flag and a stopped flag.
 * The setters of the single parts change a copy and go through Keys, which leads to Apply, where
 * the key is registered and unregistered. A press arrives as a message at the hidden window made
 * in the constructor and is handed on to HotkeyPressed.
 */
#include "app/options/HotKeyRegistration.h"

#include "platform/win/hot_keys.h"
#include "platform/win/window_messages.h"

namespace vl::app {
namespace {

constexpr std::u16string_view kWindowClass = u"VlAlternativeKeypress";
constexpr int kHotKeyId = 1;

}  // namespace

HotKeyRegistration::HotKeyRegistration() {
    win::RegisterClass({.name = std::u16string(kWindowClass)});  // once per process
    window_.reset(win::CreateWindow({.className = std::u16string(kWindowClass),
                                     .title = u"Alternative keypress",
                                     .style = win::WS_POPUP}));
    win::SetWindowProc(window_, win::MakeWndProc([this](win::HWND hwnd, win::UINT message,
                                                        win::WPARAM wParam, win::LPARAM lParam) {
                           if (message == win::WM_HOTKEY && wParam == kHotKeyId) {
                               if (HotkeyPressed) HotkeyPressed();
                               return win::LRESULT{0};
                           }
                           return win::DefWindowProc(hwnd, message, wParam, lParam);
                       }));
}

HotKeyRegistration::~HotKeyRegistration() {
    StopHotkey();
}

bool HotKeyRegistration::Keys(const Combination& keys) {
    // An unchanged combination is not tried again, even when it was refused before; Enabled(true)
    // does try again.
    if (keys == keys_) return registered_;
    keys_ = keys;
    return Apply();
}

bool HotKeyRegistration::VKey(int key) {
    Combination keys = keys_;
    keys.vKey = key;
    return Keys(keys);
}

bool HotKeyRegistration::CtrlKey(bool on) {
    Combination keys = keys_;
    keys.ctrl = on;
    return Keys(keys);
}

bool HotKeyRegistration::AltKey(bool on) {
    Combination keys = keys_;
    keys.alt = on;
    return Keys(keys);
}

bool HotKeyRegistration::ShiftKey(bool on) {
    Combination keys = keys_;
    keys.shift = on;
    return Keys(keys);
}

bool HotKeyRegistration::WinKey(bool on) {
    Combination keys = keys_;
    keys.win = on;
    return Keys(keys);
}

bool HotKeyRegistration::Enabled(bool on) {
    enabled_ = on;
    return Apply();
}

void HotKeyRegistration::StopHotkey() {
    enabled_ = false;
    Apply();
    // Apply has already unregistered, as enabled_ is false; from here on a later Enabled(true)
    // stops at this flag and answers false.
    stopped_ = true;
}

bool HotKeyRegistration::Apply() {
    // The old registration goes first because the new one uses the same id, so a refused
    // combination leaves none registered, not the former one.
    if (registered_) win::UnregisterHotKey(window_, kHotKeyId);
    registered_ = false;
    if (!enabled_ || stopped_ || !window_) return false;
    const win::UINT modifiers = (keys_.ctrl ? win::MOD_CONTROL : 0) |
                                (keys_.alt ? win::MOD_ALT : 0) |
                                (keys_.shift ? win::MOD_SHIFT : 0) | (keys_.win ? win::MOD_WIN : 0);
    registered_ =
        win::RegisterHotKey(window_, kHotKeyId, modifiers, static_cast<win::UINT>(keys_.vKey));
    return registered_;
}

}  // namespace vl::app
