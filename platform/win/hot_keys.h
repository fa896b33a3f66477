// System-wide hot keys: a key combination that reaches one window (or thread) whichever program
// is in front.
//
//   - A combination (modifiers and virtual key) is held by at most one registration on the whole
//     desktop: registering one that any window or thread holds, the modelled programs' included,
//     fails with ERROR_HOTKEY_ALREADY_REGISTERED. A window may hold several hot keys; registering
//     a new combination under an identifier the window uses already keeps both, as the platform
//     does, and UnregisterHotKey removes every registration of that window and identifier.
//   - When the user presses the combination (model::PressHotKey, which the desktop's keyboard
//     calls), WM_HOTKEY is posted to the window, or to the thread when it was registered without
//     one: wParam the identifier, lParam the modifiers (MOD_ALT, MOD_CONTROL, MOD_SHIFT,
//     MOD_WIN) in the low word and the virtual key in the high word. The key press then goes no
//     further.
//   - A window's hot keys are released when the window is destroyed, a thread's when the thread
//     has ended and its combination is pressed.
// Failures answer false and set the last error (last_error.h).
#pragma once

#include "platform/win/message_types.h"

namespace vl::win {

constexpr UINT WM_HOTKEY = 0x0312;

constexpr UINT MOD_ALT = 0x0001;
constexpr UINT MOD_CONTROL = 0x0002;
constexpr UINT MOD_SHIFT = 0x0004;
constexpr UINT MOD_WIN = 0x0008;
constexpr UINT MOD_NOREPEAT = 0x4000;  // accepted and kept; the keyboard model does not repeat

// hwnd: a window of the calling thread, or 0 for the thread itself. False when hwnd is not a
// window (ERROR_INVALID_WINDOW_HANDLE) or another thread's (ERROR_WINDOW_OF_OTHER_THREAD), for
// unknown modifier bits (ERROR_INVALID_FLAGS) or a key above 0xFF (ERROR_INVALID_PARAMETER), or
// when the combination is held (ERROR_HOTKEY_ALREADY_REGISTERED).
bool RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT vk);
// False when the window (or the calling thread, for 0) has no hot key of that identifier
// (ERROR_HOTKEY_NOT_REGISTERED).
bool UnregisterHotKey(HWND hwnd, int id);

namespace model {
// The user pressed `vk` while holding exactly `modifiers` (MOD_ bits). True when a registration
// holds the combination and WM_HOTKEY was posted to it.
bool PressHotKey(UINT modifiers, UINT vk);
}  // namespace model

}  // namespace vl::win
