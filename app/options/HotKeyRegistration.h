// The alternative keypress as the system holds it: a key with modifiers registered as a hot key,
// which reaches the program whichever window is in front. It has the members of the main form's
// hot-key control and stands in its place (frmMainAct::HotKey) until that control is built:
//   - Enabled(true) registers the current key and modifiers, Enabled(false) unregisters them;
//   - setting the key or a modifier while enabled registers the new combination in its place;
//   - pressing the registered combination raises HotkeyPressed; StopHotkey unregisters for good.
// Unlike the control, a refused registration is told to the caller (another program holds the
// combination): Enabled(true) and the setters answer whether the combination is registered.
// It lives on the thread that makes it, with a hidden window of its own for the hot key's
// message.
#pragma once

#include <functional>

#include "platform/win/window.h"

namespace vl::app {

class HotKeyRegistration {
public:
    HotKeyRegistration();
    ~HotKeyRegistration();
    HotKeyRegistration(const HotKeyRegistration&) = delete;
    HotKeyRegistration& operator=(const HotKeyRegistration&) = delete;

    struct Combination {
        int vKey = 0;
        bool ctrl = false, alt = false, shift = false, win = false;
        friend bool operator==(const Combination&, const Combination&) = default;
    };
    const Combination& Keys() const { return keys_; }
    // Sets every part at once (one registration when enabled); answers Registered().
    bool Keys(const Combination& keys);

    int VKey() const { return keys_.vKey; }
    bool CtrlKey() const { return keys_.ctrl; }
    bool AltKey() const { return keys_.alt; }
    bool ShiftKey() const { return keys_.shift; }
    bool WinKey() const { return keys_.win; }
    bool VKey(int key);
    bool CtrlKey(bool on);
    bool AltKey(bool on);
    bool ShiftKey(bool on);
    bool WinKey(bool on);

    bool Enabled() const { return enabled_; }
    bool Enabled(bool on);
    // The combination is registered with the system now.
    bool Registered() const { return registered_; }
    void StopHotkey();

    std::function<void()> HotkeyPressed;

private:
    bool Apply();

    win::ScopedWindow window_;
    Combination keys_;
    bool enabled_ = false;
    bool registered_ = false;
    bool stopped_ = false;
};

}  // namespace vl::app
