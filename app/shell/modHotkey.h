// modHotkey: the subclassing that brings WM_HOTKEY to the hot-key control's own window, and the
// program's two collections (subclassed windows, started hot-key controls; ModHotkeyVariables).
#pragma once

#include <string>

#include "platform/win/window_types.h"

namespace vl::app {

class Program;
class VBHotKey;

// One subclassed window: the procedure it had before and the one put in its place.
struct clsSubclass {
    win::HWND hWnd = 0;
    win::WndProc OldWndProc;
    win::WndProc NewWndProc;
};

}  // namespace vl::app

namespace vl::app::modHotkey {

// The collections' key of a window: "hwnd:" and its handle in decimal.
std::u16string KeyOf(win::HWND window);

// Puts HotkeyWindowProc in front of the window's procedure and records it, unless it is there.
void SubclassWindow(Program& program, win::HWND window);
// Puts the recorded procedure back, forgets the record and the controls bound to the window.
void UnsubclassWindow(Program& program, win::HWND window);
// WM_HOTKEY goes to every started control bound to the window (which raises HotkeyPressed when
// the combination is its own); every message then goes on to the window's previous procedure.
win::LRESULT HotkeyWindowProc(Program& program, win::HWND window, win::UINT message,
                              win::WPARAM wParam, win::LPARAM lParam);
// The system's text for the thread's last error, trimmed; "" when it has none.
std::u16string LastDllErrorText(Program& program);

// The collection of started controls: add one, and find one by its UniqueKey (null: none).
void AddStartedControl(Program& program, VBHotKey& control);
VBHotKey* StartedControl(Program& program, const std::u16string& uniqueKey);

}  // namespace vl::app::modHotkey
