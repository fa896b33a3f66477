// The plain values windows are described with: points, sizes, rectangles, style bits, window
// procedures and the constants of the positioning and walking calls.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/win/message_types.h"

namespace vl::win {

struct POINT {
    int x = 0;
    int y = 0;
    friend bool operator==(const POINT&, const POINT&) = default;
};

struct SIZE {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const SIZE&, const SIZE&) = default;
};

// Right and bottom are outside the rectangle, as on the platform: {0, 0, 10, 10} holds the
// points 0..9 in each direction.
struct RECT {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool Contains(POINT p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    friend bool operator==(const RECT&, const RECT&) = default;
};

using StyleBits = std::uint32_t;

// Window styles (GWL_STYLE).
constexpr StyleBits WS_OVERLAPPED = 0x00000000;
constexpr StyleBits WS_POPUP = 0x80000000;
constexpr StyleBits WS_CHILD = 0x40000000;
constexpr StyleBits WS_VISIBLE = 0x10000000;
constexpr StyleBits WS_DISABLED = 0x08000000;
constexpr StyleBits WS_CLIPSIBLINGS = 0x04000000;
constexpr StyleBits WS_CLIPCHILDREN = 0x02000000;
constexpr StyleBits WS_BORDER = 0x00800000;
constexpr StyleBits WS_DLGFRAME = 0x00400000;
constexpr StyleBits WS_CAPTION = WS_BORDER | WS_DLGFRAME;
constexpr StyleBits WS_VSCROLL = 0x00200000;
constexpr StyleBits WS_HSCROLL = 0x00100000;
constexpr StyleBits WS_SYSMENU = 0x00080000;
constexpr StyleBits WS_THICKFRAME = 0x00040000;
constexpr StyleBits WS_MINIMIZEBOX = 0x00020000;
constexpr StyleBits WS_MAXIMIZEBOX = 0x00010000;
constexpr StyleBits WS_OVERLAPPEDWINDOW =
    WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr StyleBits WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;

// Extended styles (GWL_EXSTYLE).
constexpr StyleBits WS_EX_DLGMODALFRAME = 0x00000001;
constexpr StyleBits WS_EX_TOPMOST = 0x00000008;
constexpr StyleBits WS_EX_TRANSPARENT = 0x00000020;
constexpr StyleBits WS_EX_TOOLWINDOW = 0x00000080;
constexpr StyleBits WS_EX_WINDOWEDGE = 0x00000100;
constexpr StyleBits WS_EX_CLIENTEDGE = 0x00000200;
constexpr StyleBits WS_EX_APPWINDOW = 0x00040000;
constexpr StyleBits WS_EX_LAYERED = 0x00080000;
constexpr StyleBits WS_EX_NOACTIVATE = 0x08000000;

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;

// SetWindowPos: where in the z-order (a window to go below, or one of these) and what to change.
constexpr HWND HWND_TOP = 0;
constexpr HWND HWND_BOTTOM = 1;
constexpr HWND HWND_TOPMOST = 0xFFFFFFFFu;    // -1 as a 32-bit number
constexpr HWND HWND_NOTOPMOST = 0xFFFFFFFEu;  // -2
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;

// GetWindow relations and GetAncestor kinds.
enum class Relation { First, Last, Next, Previous, Owner, Child };
constexpr Relation GW_HWNDFIRST = Relation::First;
constexpr Relation GW_HWNDLAST = Relation::Last;
constexpr Relation GW_HWNDNEXT = Relation::Next;
constexpr Relation GW_HWNDPREV = Relation::Previous;
constexpr Relation GW_OWNER = Relation::Owner;
constexpr Relation GW_CHILD = Relation::Child;
enum class Ancestor { Parent, Root, RootOwner };
constexpr Ancestor GA_PARENT = Ancestor::Parent;
constexpr Ancestor GA_ROOT = Ancestor::Root;
constexpr Ancestor GA_ROOTOWNER = Ancestor::RootOwner;

// A window procedure. It runs on the window's thread (see window_messages.h).
using WindowProc = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;
// A window procedure as a value: what GetWindowProc answers and SetWindowProc takes, comparable
// (two references to one procedure are equal) and called through CallWindowProc. Null stands for
// DefWindowProc.
using WndProc = std::shared_ptr<const WindowProc>;
inline WndProc MakeWndProc(WindowProc proc) {
    return std::make_shared<const WindowProc>(std::move(proc));
}

}  // namespace vl::win
