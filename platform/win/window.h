// Windows: classes, creation and destruction, and what a window is (class, title, styles,
// parent, owner, rectangles, visibility, owning thread and process). The z-order and the walks
// over it are in window_walk.h, messages and procedures in window_messages.h, the foreground and
// the focus in window_input.h, attached objects in window_attachment.h.
//
// Threads.
//   - A window belongs to the thread that created it (which gets a message queue if it had none)
//     and to that thread's process (this process, or the modelled process the thread plays).
//     Its procedure runs only on that thread.
//   - Any thread may read any window, post or send to it, move, show, hide, enable or restyle
//     it. The messages such a change causes (WM_MOVE, WM_SIZE, WM_SHOWWINDOW, WM_ENABLE,
//     WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS) reach the window's procedure before the call
//     returns when the caller is the window's thread, and are queued as sent messages, without
//     waiting, otherwise: changing another thread's window never blocks, even when it is hung.
//   - Only the window's own thread may destroy it. When a thread ends, its windows are destroyed
//     without messages (their attachments are told).
//   - Window procedures are never called with the window system's lock held: a procedure may
//     call anything here, including on the window being processed.
//
// Handles are unique among the processes of one machine root (a counter shared through a named
// mapping) and come round again only after about a billion windows, so a destroyed window's
// handle stays invalid. The desktop window has a fixed handle.
//
// Classes belong to a process (a modelled process has its own); names compare without regard to
// letter case. Titles are UTF-16; the "A" calls convert to and from Windows-1252. Titles are kept
// by the window system: reading one never calls the window's procedure.
//
// Coordinates are pixels. A top-level window's rectangle is in screen coordinates, a child's in
// its parent's client coordinates (children move with their parent). The client area is the
// window rectangle less the frame that the style gives (AdjustWindowRect).
//
// Windows of other processes: a top-level window created by a thread of this process (not a
// modelled one) is also published in the machine's runtime folder, so that other processes of
// the user can find it by class and title (FindWindow) and send or post to it (see
// docs/window-messages.md). Of such a window another process knows only that much: every other
// call here answers as for a handle that is not a window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/win/window_types.h"

namespace vl::win {

// Class style bits are kept for callers that read them back; the window system does not act on
// them.
struct WindowClass {
    std::u16string name{};
    WindowProc proc{};  // null: DefWindowProc
    UINT style = 0;
};
// False when the name is empty or the process already has a class of that name.
bool RegisterClass(const WindowClass& windowClass);
// False when the process has no such class or windows of it still exist.
bool UnregisterClass(std::u16string_view name);

struct CreateWindowParams {
    std::u16string className{};
    std::u16string title{};
    StyleBits style = 0;
    StyleBits exStyle = 0;
    RECT rect{};      // screen coordinates; for a child, its parent's client coordinates
    HWND parent = 0;  // makes a child of this window (WS_CHILD is added)
    HWND owner = 0;   // for a top-level window: its owner (the owner's top-level window counts)
    void* createParam = nullptr;  // for the procedure's WM_NCCREATE and WM_CREATE
};

// Creates a window of a class of the calling thread's process and sends it WM_NCCREATE and
// WM_CREATE (lParam: the params). It goes to the top of its z-order band, or for a child to the
// bottom of its siblings (first created, first in the walk). With WS_VISIBLE it is then shown as
// by ShowWindow(SW_SHOW), or as by SW_SHOWNA for a child or a window with WS_EX_NOACTIVATE. Answers
// 0 when the class is unknown, the parent or owner is not a window, WS_CHILD comes without a
// parent, or the procedure refuses (WM_NCCREATE answers 0 or WM_CREATE answers -1; the window is
// then destroyed again).
HWND CreateWindow(const CreateWindowParams& params);

// Destroys a window of the calling thread, in this order:
//   1. the top-level windows it owns that belong to this thread, each destroyed whole;
//   2. the window is hidden, loses the focus and stops being active or in the foreground;
//   3. WM_DESTROY to the window (its children still exist);
//   4. its children, each destroyed whole in this same way, from the top of the z-order down
//      (a child of another thread is destroyed on that thread, which must pump);
//   5. WM_NCDESTROY to the window; then the handle is invalid, its timers are killed and its
//      attachments are told and released.
// False when hwnd is not a window, belongs to another thread, or is being destroyed already.
bool DestroyWindow(HWND hwnd);

bool IsWindow(HWND hwnd);
HWND GetDesktopWindow();

// Destroys its window when it goes out of scope (on the window's thread).
class ScopedWindow {
public:
    ScopedWindow() = default;
    explicit ScopedWindow(HWND hwnd) : hwnd_(hwnd) {}
    ~ScopedWindow() { reset(); }
    ScopedWindow(ScopedWindow&& other) noexcept : hwnd_(other.release()) {}
    ScopedWindow& operator=(ScopedWindow&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    HWND get() const { return hwnd_; }
    operator HWND() const { return hwnd_; }
    HWND release() { return std::exchange(hwnd_, 0); }
    void reset(HWND hwnd = 0) {
        if (hwnd_ && hwnd_ != hwnd) DestroyWindow(hwnd_);
        hwnd_ = hwnd;
    }

private:
    HWND hwnd_ = 0;
};

// Properties. For a handle that is not a window: empty text, 0, an empty rectangle, false.
std::u16string GetClassName(HWND hwnd);
std::u16string GetWindowText(HWND hwnd);
std::string GetWindowTextA(HWND hwnd);  // Windows-1252; "?" for what it cannot hold
int GetWindowTextLength(HWND hwnd);
bool SetWindowText(HWND hwnd, std::u16string_view text);
bool SetWindowTextA(HWND hwnd, std::string_view ansi);

StyleBits GetWindowStyle(HWND hwnd);
StyleBits GetWindowExStyle(HWND hwnd);
// Replace the style bits. WS_VISIBLE and WS_DISABLED change as by ShowWindow(SW_SHOWNA or
// SW_HIDE) and EnableWindow; WS_CHILD and WS_EX_TOPMOST cannot change here (SetParent and
// SetWindowPos change them). Answer the previous bits.
StyleBits SetWindowStyle(HWND hwnd, StyleBits style);
StyleBits SetWindowExStyle(HWND hwnd, StyleBits exStyle);
// A number the window's owner keeps with it (GWLP_USERDATA); 0 at creation.
std::intptr_t GetWindowUserData(HWND hwnd);
std::intptr_t SetWindowUserData(HWND hwnd, std::intptr_t value);  // answers the previous value

struct ThreadProcess {
    ThreadId thread = 0;
    ProcessId process = 0;
};
ThreadProcess GetWindowThreadProcessId(HWND hwnd);

// The parent of a window that is not top-level (a child, or a window SetParent put under
// another); for a top-level window its owner when it has WS_POPUP, else 0.
HWND GetParent(HWND hwnd);
// Parent: the parent, the desktop window for a top-level window. Root: the top-level window it
// is in. RootOwner: that window's owner chain followed to its end.
HWND GetAncestor(HWND hwnd, Ancestor kind);
// Moves a window under another parent (0 or the desktop: makes it top-level), at the top of its
// new siblings, keeping its rectangle's numbers (now relative to the new parent) and its styles.
// Answers the previous parent (the desktop window for a top-level window), 0 on failure.
HWND SetParent(HWND hwnd, HWND newParent);
// Whether hwnd is a descendant of parent.
bool IsChild(HWND parent, HWND hwnd);

// Visible: the window and all its ancestors have WS_VISIBLE.
bool IsWindowVisible(HWND hwnd);
bool IsWindowEnabled(HWND hwnd);
// SW_SHOW, SW_SHOWNORMAL and SW_RESTORE show and activate (see SetForegroundWindow for when
// activation takes the foreground); SW_SHOWNA and SW_SHOWNOACTIVATE show without activating or
// changing the z-order; SW_HIDE hides (the foreground passes on as window_input.h says).
// Answers whether the window was visible before.
bool ShowWindow(HWND hwnd, int command);
// Answers whether the window was disabled before. Disabling the window with the focus, or one
// of its ancestors, takes the focus away (nobody has it).
bool EnableWindow(HWND hwnd, bool enable);

// Moves, sizes and places in the z-order (insertAfter: a sibling to go below, HWND_TOP,
// HWND_BOTTOM, HWND_TOPMOST, HWND_NOTOPMOST), as the SWP_ flags say. HWND_TOPMOST and
// HWND_NOTOPMOST move a top-level window into or out of the topmost band (WS_EX_TOPMOST).
// Unless SWP_NOACTIVATE is given, a top-level window is also activated.
bool SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
bool MoveWindow(HWND hwnd, int x, int y, int width, int height);

RECT GetWindowRect(HWND hwnd);  // screen coordinates
RECT GetClientRect(HWND hwnd);  // {0, 0, width, height} of the client area
POINT ClientToScreen(HWND hwnd, POINT point);
POINT ScreenToClient(HWND hwnd, POINT point);
// The window rectangle that gives `client` as client area, for windows of these styles. The
// frame: WS_THICKFRAME 4 pixels a side, else WS_DLGFRAME 3, else WS_BORDER 1; WS_EX_CLIENTEDGE
// 2 more; a caption (WS_CAPTION) 19 pixels more at the top.
RECT AdjustWindowRect(RECT client, StyleBits style, StyleBits exStyle);

}  // namespace vl::win
