// The keyboard of the model desktop: which keys are down, and the user's key presses.
//
// Key state is as the platform's key-state call gives it: a signed 16-bit value whose high bit
// is set (the value is negative) while the key is down, and whose lowest bit flips each time the
// key goes down (the toggle of Caps Lock, and of any key). The state is the desktop's: every
// thread sees the same (the platform keeps it per thread in step with the messages it takes;
// here nothing lags behind).
//
// A key going down:
//   1. when the keys held with it (Alt, Ctrl, Shift, Windows) and the key make a hot key that a
//      window or thread holds, WM_HOTKEY is posted to it (hot_keys.h) and nothing else happens;
//   2. otherwise WM_KEYDOWN (WM_SYSKEYDOWN while Alt is held) is posted to the keyboard focus of
//      the foreground window's thread, or to the foreground window when that thread has no focus;
//      nobody gets it when there is no foreground window.
// A key going up posts WM_KEYUP (WM_SYSKEYUP) the same way. What a program's forms do with the
// key (a form seeing its controls' keys first) is the forms toolkit's business.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "platform/win/message_types.h"

namespace vl::desktop {

// Virtual keys the system uses.
constexpr win::UINT VK_BACK = 0x08;
constexpr win::UINT VK_TAB = 0x09;
constexpr win::UINT VK_RETURN = 0x0D;
constexpr win::UINT VK_SHIFT = 0x10;
constexpr win::UINT VK_CONTROL = 0x11;
constexpr win::UINT VK_MENU = 0x12;  // Alt
constexpr win::UINT VK_PAUSE = 0x13;
constexpr win::UINT VK_CAPITAL = 0x14;
constexpr win::UINT VK_ESCAPE = 0x1B;
constexpr win::UINT VK_SPACE = 0x20;
constexpr win::UINT VK_LEFT = 0x25;
constexpr win::UINT VK_UP = 0x26;
constexpr win::UINT VK_RIGHT = 0x27;
constexpr win::UINT VK_DOWN = 0x28;
constexpr win::UINT VK_LWIN = 0x5B;
constexpr win::UINT VK_RWIN = 0x5C;
constexpr win::UINT VK_F1 = 0x70;
constexpr win::UINT VK_F12 = 0x7B;
constexpr win::UINT VK_LSHIFT = 0xA0;
constexpr win::UINT VK_RSHIFT = 0xA1;
constexpr win::UINT VK_LCONTROL = 0xA2;
constexpr win::UINT VK_RCONTROL = 0xA3;
constexpr win::UINT VK_LMENU = 0xA4;
constexpr win::UINT VK_RMENU = 0xA5;

constexpr win::UINT WM_KEYDOWN = 0x0100;
constexpr win::UINT WM_KEYUP = 0x0101;
constexpr win::UINT WM_SYSKEYDOWN = 0x0104;
constexpr win::UINT WM_SYSKEYUP = 0x0105;

// The key's state; VK_SHIFT, VK_CONTROL and VK_MENU are down while either of their left or right
// keys is.
std::int16_t GetKeyState(win::UINT vk);
// The same, as the platform's asynchronous call reports "down now" (the high bit) only.
std::int16_t GetAsyncKeyState(win::UINT vk);

namespace model {
// The user's keys. A generic modifier (VK_SHIFT, VK_CONTROL, VK_MENU) stands for its left key.
void PressKey(win::UINT vk);
void ReleaseKey(win::UINT vk);
// Presses the modifiers in order, presses and releases `vk`, releases the modifiers.
void TypeKey(win::UINT vk, std::initializer_list<win::UINT> modifiers = {});
// Every key up and every toggle off (between tests).
void ResetKeyboard();
}  // namespace model

namespace detail {
// Where the keyboard's input goes: the focus of the foreground window's thread, else the
// foreground window; 0 when there is none.
win::HWND KeyboardTarget();
}  // namespace detail

}  // namespace vl::desktop
