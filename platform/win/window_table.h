// Inside the window system: the windows of the process, their classes, the input states and
// the foreground, all under one lock; and the helpers that the window files share. Not for
// callers outside platform/win.
//
// Rules: functions named ...Locked expect the lock held. No window procedure and no attachment's
// WindowDestroyed runs with the lock held: what a change must tell a window is collected as
// Notices and delivered after the lock is let go (Deliver).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/win/message_queue.h"
#include "platform/win/window_attachment.h"
#include "platform/win/window_messages.h"
#include "platform/win/window_types.h"

namespace vl::win::detail {

struct ClassRecord {
    std::u16string name;
    WndProc proc;
    UINT style = 0;
    int windows = 0;  // windows of the class that exist
};

struct Window {
    HWND handle = 0;
    ThreadId thread = 0;    // 0 for the desktop window
    ProcessId process = 0;  // 0 for the desktop window
    std::shared_ptr<ClassRecord> windowClass;
    std::u16string title;
    StyleBits style = 0;
    StyleBits exStyle = 0;
    RECT rect;                   // in the parent's client coordinates (the screen's at the top)
    HWND parent = 0;             // the desktop window for top-level windows; 0 for the desktop
    HWND owner = 0;              // top-level windows only
    std::vector<HWND> children;  // in z-order, top first
    WndProc proc;                // never null
    std::intptr_t userData = 0;
    bool destroying = false;
    bool published = false;  // announced to other processes (remote_windows.h)
    std::vector<std::weak_ptr<Subclass::Link>> subclasses;
    std::map<std::string, std::shared_ptr<WindowAttachment>, std::less<>> attachments;

    bool isTopLevel() const;
    bool isChild() const { return (style & WS_CHILD) != 0; }
    bool visibleBit() const { return (style & WS_VISIBLE) != 0; }
    bool enabled() const { return (style & WS_DISABLED) == 0; }
    bool topmost() const { return (exStyle & WS_EX_TOPMOST) != 0; }
};

struct InputState {
    HWND active = 0;
    HWND focus = 0;
};

// A message that a change owes a window, delivered once the lock is let go.
struct Notice {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
using Notices = std::vector<Notice>;

struct WindowSystem {
    std::mutex mutex;
    std::unordered_map<HWND, std::unique_ptr<Window>> windows;
    // Classes by process and lower-case name.
    std::map<std::pair<ProcessId, std::u16string>, std::shared_ptr<ClassRecord>> classes;
    std::unordered_map<ThreadId, std::shared_ptr<InputState>> inputs;
    HWND foreground = 0;
    // The one window that holds the mouse capture (window_input.h), whichever thread's; 0: none.
    HWND capture = 0;
    // The process that the user's last input went to (0: none yet), which may take the
    // foreground (window_input.h).
    ProcessId lastInputProcess = 0;
};

// The process's one window system (never destroyed: threads may outlive static destruction).
WindowSystem& System();

constexpr HWND kDesktopWindow = 0x00010010;
constexpr int kDefaultScreenWidth = 1920;
constexpr int kDefaultScreenHeight = 1080;

Window* FindLocked(HWND hwnd);
// The window's procedure-facing checks: a window of this process that is not the desktop.
Window* FindOrdinaryLocked(HWND hwnd);
// A fresh handle no window of this process has (window_handles.cpp).
HWND AllocateHandleLocked();

// Geometry.
RECT FrameInsets(StyleBits style, StyleBits exStyle);  // left, top, right, bottom widths
POINT ClientOriginOnScreenLocked(const Window& w);
RECT ScreenRectLocked(const Window& w);
RECT ClientRectInWindowLocked(const Window& w);  // the client area relative to the window rect
bool IsVisibleLocked(const Window& w);
HWND RootLocked(HWND hwnd);
bool IsDescendantLocked(HWND ancestor, HWND hwnd);  // or the window itself

// Z-order: where a window goes among its parent's children.
void UnlinkLocked(Window& w);
void LinkAtTopLocked(Window& w);     // the top of its band
void LinkAtBottomLocked(Window& w);  // the bottom of its band
void LinkBelowLocked(Window& w, HWND sibling);

// The input state of a thread (made when first asked for).
InputState& InputOfLocked(ThreadId thread);

// Activation and focus (window_input.cpp). Activate: hwnd's top-level window becomes its thread's
// active window, and the foreground window when `asUser` or the caller may take the foreground;
// answers whether it took the foreground. LeaveLocked: a window about to be hidden or destroyed
// gives up the focus, activation and foreground it or its descendants hold.
bool ActivateLocked(HWND hwnd, bool asUser, Notices& notices);
void LeaveLocked(HWND hwnd, Notices& notices);
void FocusLocked(InputState& input, HWND focus, Notices& notices);

// Delivers notices: directly to windows of the calling thread, as sent work without waiting to
// others'. Expects the lock not held.
void Deliver(const Notices& notices);
// Calls the window's current procedure on the calling thread (lock not held); 0 when it is gone.
LRESULT CallProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace vl::win::detail
