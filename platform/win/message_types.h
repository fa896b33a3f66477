// The numbers that messages are made of: thread, process and window identities, the message
// parameters and the message numbers the system uses. Shared by the message queue and the windows.
#pragma once

#include <cstdint>

namespace vl::win {

using ThreadId = std::uint32_t;
using ProcessId = std::uint32_t;

// A window handle. Handles are 32-bit values (they cross the settings bus and COM as 32-bit
// numbers), below 0x80000000 so that a signed 32-bit variable holds them too, and 0 is no window.
// A destroyed window's handle is not given to another window for a long time (see window.h).
using HWND = std::uint32_t;

using UINT = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using UINT_PTR = std::uintptr_t;

// Message numbers.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;  // lParam: const CreateWindowParams*; -1 refuses the window
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;      // lParam: the client area's new origin, in parent coordinates
constexpr UINT WM_SIZE = 0x0005;      // lParam: the client area's new width (low) and height (high)
constexpr UINT WM_ACTIVATE = 0x0006;  // wParam: WA_INACTIVE or WA_ACTIVE; lParam: the other one
constexpr UINT WM_SETFOCUS = 0x0007;  // wParam: the window that lost the focus
constexpr UINT WM_KILLFOCUS = 0x0008;  // wParam: the window that gets the focus
constexpr UINT WM_ENABLE = 0x000A;     // wParam: TRUE when enabled
constexpr UINT WM_SETTEXT = 0x000C;    // lParam: const char16_t*, NUL-terminated
constexpr UINT WM_GETTEXT = 0x000D;    // wParam: room in char16_t; lParam: char16_t* buffer
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_SHOWWINDOW = 0x0018;  // wParam: TRUE when shown
constexpr UINT WM_COPYDATA = 0x004A;    // wParam: the sending window; lParam: COPYDATASTRUCT*
constexpr UINT WM_NCCREATE = 0x0081;    // lParam: const CreateWindowParams*; FALSE refuses
constexpr UINT WM_NCDESTROY = 0x0082;
// A press of the left button outside the client area: wParam the part hit (HTCAPTION), lParam the
// point in screen coordinates. DefWindowProc starts the system's move loop for the caption.
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
constexpr UINT WM_SYSCOMMAND = 0x0112;      // wParam: SC_ command (low four bits: the part hit)
constexpr UINT WM_CAPTURECHANGED = 0x0215;  // lParam: the window that takes the capture (0: none)
constexpr UINT WM_ENTERSIZEMOVE = 0x0231;
constexpr UINT WM_EXITSIZEMOVE = 0x0232;
constexpr UINT WM_TIMER = 0x0113;      // wParam: the timer's id
constexpr UINT WM_MOUSEMOVE = 0x0200;  // lParam: the pointer in client coordinates (x low, y high)
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;
// RegisterWindowMessage answers numbers from here to 0xFFFF.
constexpr UINT kFirstRegisteredMessage = 0xC000;

constexpr WPARAM HTCAPTION = 2;
constexpr WPARAM SC_MOVE = 0xF010;

constexpr WPARAM WA_INACTIVE = 0;
constexpr WPARAM WA_ACTIVE = 1;

// The record of a WM_COPYDATA message. The receiver may read cbData bytes at lpData while its
// window procedure runs, and must copy what it keeps: the bytes belong to the sender.
struct COPYDATASTRUCT {
    std::uintptr_t dwData = 0;
    std::uint32_t cbData = 0;
    const void* lpData = nullptr;
};

// Two 16-bit halves of an lParam, as WM_SIZE, WM_MOVE and WM_MOUSEMOVE pack them (the halves of
// coordinates are signed).
constexpr LPARAM MakeLParam(int low, int high) {
    return LPARAM(std::uint32_t(std::uint16_t(low)) | (std::uint32_t(std::uint16_t(high)) << 16));
}
constexpr int LowWord(LPARAM value) {
    return std::int16_t(std::uint16_t(value & 0xFFFF));
}
constexpr int HighWord(LPARAM value) {
    return std::int16_t(std::uint16_t((value >> 16) & 0xFFFF));
}

}  // namespace vl::win
