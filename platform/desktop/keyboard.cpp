/*
 * Keeps one process-wide table of which keys are down and toggled, and turns each simulated press
 * or release into a window message. A press updates the table first, then goes to a hot key's
 * holder if one takes it, and otherwise is posted to the focus of the foreground window. A release
 * is posted without asking for a hot key. The state queries read the same table under the same
 * mutex, so they see a key down even when a hot key took its message.
 */
#include "platform/desktop/keyboard.h"

#include <array>
#include <mutex>

#include "platform/win/hot_keys.h"
#include "platform/win/window.h"
#include "platform/win/window_input.h"
#include "platform/win/window_messages.h"

namespace vl::desktop {
namespace {

struct KeyboardState {
    std::mutex mutex;
    std::array<bool, 256> down{};
    std::array<bool, 256> toggled{};
};

KeyboardState& Keys() {
    static KeyboardState* keys = new KeyboardState;  // threads may outlive static destruction
    return *keys;
}

// A generic modifier stands for its left key when pressed, and for either key when read.
win::UINT Physical(win::UINT vk) {
    switch (vk) {
        case VK_SHIFT:
            return VK_LSHIFT;
        case VK_CONTROL:
            return VK_LCONTROL;
        case VK_MENU:
            return VK_LMENU;
        default:
            // The mask keeps the index inside the 256-entry arrays: 0x152 becomes 0x52.
            return vk & 0xFF;
    }
}

bool DownLocked(const KeyboardState& keys, win::UINT vk) {
    switch (vk) {
        case VK_SHIFT:
            return keys.down[VK_LSHIFT] || keys.down[VK_RSHIFT];
        case VK_CONTROL:
            return keys.down[VK_LCONTROL] || keys.down[VK_RCONTROL];
        case VK_MENU:
            return keys.down[VK_LMENU] || keys.down[VK_RMENU];
        default:
            return keys.down[vk & 0xFF];
    }
}

// Knows the sided codes only, so pass it a code that Physical has mapped: plain VK_SHIFT gives
// false.
bool IsModifier(win::UINT vk) {
    switch (vk) {
        case VK_LSHIFT:
        case VK_RSHIFT:
        case VK_LCONTROL:
        case VK_RCONTROL:
        case VK_LMENU:
        case VK_RMENU:
        case VK_LWIN:
        case VK_RWIN:
            return true;
        default:
            return false;
    }
}

// The caller holds the mutex. Either side of a modifier sets its one flag, so left Ctrl with right
// Alt gives MOD_CONTROL | MOD_ALT.
win::UINT HeldModifiersLocked(const KeyboardState& keys) {
    win::UINT mods = 0;
    if (DownLocked(keys, VK_MENU)) mods |= win::MOD_ALT;
    if (DownLocked(keys, VK_CONTROL)) mods |= win::MOD_CONTROL;
    if (DownLocked(keys, VK_SHIFT)) mods |= win::MOD_SHIFT;
    if (keys.down[VK_LWIN] || keys.down[VK_RWIN]) mods |= win::MOD_WIN;
    return mods;
}

// Messages name the modifiers without their side, as the platform's do.
win::UINT Generic(win::UINT vk) {
    switch (vk) {
        case VK_LSHIFT:
        case VK_RSHIFT:
            return VK_SHIFT;
        case VK_LCONTROL:
        case VK_RCONTROL:
            return VK_CONTROL;
        case VK_LMENU:
        case VK_RMENU:
            return VK_MENU;
        default:
            return vk;
    }
}

void PostKey(win::UINT vk, bool down, bool alt) {
    const win::HWND target = detail::KeyboardTarget();
    if (!target) return;
    win::model::NoteUserInput(target);
    const win::UINT message =
        alt ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    // lParam: repeat count 1, the previous state bit and the transition bit for a key going up.
    const win::LPARAM lParam = down ? 1 : win::LPARAM(0xC0000001u);
    win::PostMessage(target, message, Generic(vk), lParam);
}

}  // namespace

// Asked afresh for each message, so a key's release can go to another window than its press did if
// the focus moved in between.
win::HWND detail::KeyboardTarget() {
    const win::HWND foreground = win::GetForegroundWindow();
    if (!foreground) return 0;
    const auto thread = win::GetWindowThreadProcessId(foreground).thread;
    const auto info = win::GetGUIThreadInfo(thread);
    return info && info->focus ? info->focus : foreground;
}

std::int16_t GetKeyState(win::UINT vk) {
    auto& keys = Keys();
    std::lock_guard lock(keys.mutex);
    std::uint16_t state = DownLocked(keys, vk) ? 0x8000 : 0;
    // The toggle is kept under the physical key, so a generic modifier reads its left key's.
    if (keys.toggled[Physical(vk)]) state |= 1;
    return std::int16_t(state);
}

std::int16_t GetAsyncKeyState(win::UINT vk) {
    auto& keys = Keys();
    std::lock_guard lock(keys.mutex);
    return DownLocked(keys, vk) ? std::int16_t(std::uint16_t(0x8000)) : std::int16_t(0);
}

void model::PressKey(win::UINT vk) {
    const win::UINT key = Physical(vk);
    win::UINT mods = 0;
    bool alt = false;
    {
        auto& keys = Keys();
        std::lock_guard lock(keys.mutex);
        if (keys.down[key]) return;  // already down: the model does not repeat keys
        keys.down[key] = true;
        // Flips on the press alone: after two full presses the low bit of GetKeyState is 0 again.
        keys.toggled[key] = !keys.toggled[key];
        mods = HeldModifiersLocked(keys);
        alt = DownLocked(keys, VK_MENU);
    }
    // The lock has ended here, since the mutex is not recursive and the calls below leave this
    // file. For Ctrl+Alt+R, both modifiers were already posted as key messages; only R is offered
    // as a hot key, and when taken it is not posted but stays marked down until released.
    if (!IsModifier(key) && win::model::PressHotKey(mods, key)) return;
    PostKey(key, /*down=*/true, alt);
}

void model::ReleaseKey(win::UINT vk) {
    const win::UINT key = Physical(vk);
    bool alt = false;
    {
        auto& keys = Keys();
        std::lock_guard lock(keys.mutex);
        if (!keys.down[key]) return;
        keys.down[key] = false;
        // With Alt+R, letting R go first still finds Alt down, so R's release is posted as
        // WM_SYSKEYUP.
        alt = DownLocked(keys, VK_MENU);
    }
    PostKey(key, /*down=*/false, alt);
}

void model::TypeKey(win::UINT vk, std::initializer_list<win::UINT> modifiers) {
    for (const auto m : modifiers)
        PressKey(m);
    PressKey(vk);
    ReleaseKey(vk);
    for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it)
        ReleaseKey(*it);
}

// Posts no key-up messages, and a later ReleaseKey for a key held until now does nothing.
void model::ResetKeyboard() {
    auto& keys = Keys();
    std::lock_guard lock(keys.mutex);
    keys.down.fill(false);
    keys.toggled.fill(false);
}

}  // namespace vl::desktop
