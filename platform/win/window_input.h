// The foreground window, the active window and the keyboard focus.
//
// The desktop has one foreground window, a top-level window. Each thread has an input state: its
// active window (a top-level window of the thread) and its focus window (the active window or one
// of its descendants). AttachThreadInput makes two threads share one input state, as the
// platform does, so that one may set the focus to the other's windows.
//
// Taking the foreground from a program: SetForegroundWindow, and showing or activating a window
// (ShowWindow, SetWindowPos, SetFocus), take the foreground only when there is no foreground
// window, when the calling thread shares its input state with the foreground window's thread,
// when the foreground window belongs to the caller's process, or when the user's last input (a
// pointer move, a button, the wheel, a key, a click on a notification icon) went to a window of
// the caller's process: a window the user opens with a click or a key comes up in front, as on
// the platform. Otherwise they fail (activation then stays within the window's thread). The
// user's own moves on the model desktop are not bound by this (model::ActivateWindow).
//
// When the foreground window is hidden or destroyed, the foreground passes to its owner when the
// owner shows; else to the next top-level window below it in the z-order that may be activated
// (visible, enabled, neither a tool window nor WS_EX_NOACTIVATE), else to the first such from the
// top; else to nobody. So a dialog closed over a browser leaves the browser in front, as on the
// platform.
//
// The mouse capture: the desktop has one mouse, so at most one window holds the capture. While a
// window holds it, the model desktop's mouse messages (moves and buttons) go to that window
// wherever the pointer is, in its client coordinates (platform/desktop). It ends when it is
// released, taken by another window, or its window is hidden or destroyed; the window that loses
// it gets WM_CAPTURECHANGED, lParam the window that takes it (0: nobody).
//
// Changes send WM_ACTIVATE to the window that loses and the one that gains the activation, and
// WM_KILLFOCUS and WM_SETFOCUS as the focus moves, as window.h says for every change.
#pragma once

#include <optional>

#include "platform/win/message_types.h"

namespace vl::win {

HWND GetForegroundWindow();
// Brings hwnd's top-level window to the top of its band and makes it the foreground window and
// the active window of its thread; the focus goes to it unless it is in it already. False when
// hwnd is not a window or the caller may not take the foreground (see above).
bool SetForegroundWindow(HWND hwnd);

// The calling thread's active and focus windows (0: none).
HWND GetActiveWindow();
HWND GetFocus();
// Gives the keyboard focus to hwnd, a visible and enabled window of the calling thread or of a
// thread attached to it (0 takes the focus away). Its top-level window becomes the active window
// of that input state, and the foreground window when that input state holds the foreground and
// the caller may take it. Answers the window that had the focus before (0 when none had), and 0
// when nothing changed because hwnd cannot take the focus.
HWND SetFocus(HWND hwnd);

// Gives the mouse capture to hwnd, a window of the calling thread or of a thread attached to it,
// taking it from whichever window held it. Answers the window of the calling thread's input state
// that held it before (0 when none did); 0, and nothing changes, when hwnd cannot take it.
HWND SetCapture(HWND hwnd);
// Lets go of the capture when a window of the calling thread's input state holds it (nothing
// otherwise). True.
bool ReleaseCapture();
// The window that holds the capture when it is of the calling thread's input state, else 0.
HWND GetCapture();

struct GuiThreadInfo {
    HWND active = 0;
    HWND focus = 0;
    HWND capture = 0;
    HWND caret = 0;  // not reported: always 0
};
// The input state of `thread` (0: the foreground window's thread); nullopt when that thread has
// no message queue.
std::optional<GuiThreadInfo> GetGUIThreadInfo(ThreadId thread);

// Makes `thread` share the input state of `attachTo` (attach), or gives it back a state of its
// own (detach: the activation and focus of its own windows go with it, the rest stays with
// `attachTo`). False when either thread has no message queue, the two are one thread, or when
// detaching threads that are not attached.
bool AttachThreadInput(ThreadId thread, ThreadId attachTo, bool attach);

namespace model {
// The user brings hwnd's top-level window to the front (a click on it): it becomes the foreground
// window whoever holds the foreground now, and its process has had the user's last input. False
// when hwnd is not a window.
bool ActivateWindow(HWND hwnd);
// The user's input went to hwnd (the model desktop's pointer, buttons, wheel and keys, and the
// notification area's clicks, say so): its process may take the foreground until input goes to
// another process's window.
void NoteUserInput(HWND hwnd);
// The window that holds the mouse capture, whoever's thread it is (0: none): where the model
// desktop's mouse messages go.
HWND CaptureWindow();
}  // namespace model

}  // namespace vl::win
