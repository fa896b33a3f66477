// Window hooks: procedures that see events before the windows do.
//
//   - WH_CALLWNDPROC: called on the receiving thread for every message sent to a window (by
//     SendMessage and its relatives, and the messages the window system itself sends, WM_CREATE
//     of a new window included), just before the window procedure; lParam points to a CWPSTRUCT,
//     wParam is non-zero when the message was sent by the receiving thread itself. Posted
//     messages do not pass here. Its result is not used.
//   - WH_MOUSE: called on the thread that a mouse message of the model desktop is about to reach
//     (platform/desktop), lParam a MOUSEHOOKSTRUCT*, wParam the mouse message; a non-zero result
//     discards the message.
//   - WH_MOUSE_LL: global only. Called for every mouse event of the model desktop before the
//     event reaches any window, on the thread that installed the hook, through its message queue
//     (as sent work: the thread must pump); lParam an MSLLHOOKSTRUCT*, wParam the mouse message
//     (WM_MOUSEMOVE, the button messages, WM_MOUSEWHEEL). A non-zero result swallows the event:
//     it reaches no window. A hook whose thread does not answer within kLowLevelHookTimeout on
//     the layer's clock is passed over for that event, as the platform passes over a slow hook.
//
// The chain. For an event on a thread, the thread's own hooks come first (the latest installed
// first), then the global ones (likewise). The first hook is called; it passes the event on with
// CallNextHookEx, whose result it usually returns; a hook that does not call it ends the chain.
// The result of the first hook is the chain's result.
//
// A hook procedure is a std::function: nothing is loaded into other processes. A hook for
// "every thread" (thread 0) of an in-context kind (WH_CALLWNDPROC, WH_MOUSE) sees the events of
// every thread of this process, the modelled programs' included.
// Failures answer 0 or false and set the last error (last_error.h).
#pragma once

#include <cstdint>
#include <functional>

#include "platform/win/clock.h"
#include "platform/win/window_types.h"

namespace vl::win {

using HHOOK = std::uint32_t;

constexpr int WH_CALLWNDPROC = 4;
constexpr int WH_MOUSE = 7;
constexpr int WH_MOUSE_LL = 14;
constexpr int HC_ACTION = 0;

// Mouse messages the model desktop produces.
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MOUSEWHEEL = 0x020A;  // wParam: the distance (high word, signed), keys (low)
constexpr int WHEEL_DELTA = 120;

struct CWPSTRUCT {
    LPARAM lParam = 0;
    WPARAM wParam = 0;
    UINT message = 0;
    HWND hwnd = 0;
};

struct MOUSEHOOKSTRUCT {
    POINT pt{};  // screen coordinates
    HWND hwnd = 0;
    UINT wHitTestCode = 0;
    std::uintptr_t dwExtraInfo = 0;
};

struct MSLLHOOKSTRUCT {
    POINT pt{};                   // screen coordinates
    std::uint32_t mouseData = 0;  // WM_MOUSEWHEEL: the distance in the high word
    std::uint32_t flags = 0;
    std::uint32_t time = 0;  // tick count
    std::uintptr_t dwExtraInfo = 0;
};

using HookProc = std::function<LRESULT(int code, WPARAM wParam, LPARAM lParam)>;

constexpr Millis kLowLevelHookTimeout{1000};

// Installs `proc` as a hook of kind `idHook` for `thread` (0: every thread; WH_MOUSE_LL takes only
// 0). The calling thread gets its message queue. 0 for an unknown kind (ERROR_INVALID_HOOK_FILTER),
// no procedure (ERROR_INVALID_FILTER_PROC), a thread without a message queue
// (ERROR_INVALID_THREAD_ID) or a thread given for WH_MOUSE_LL (ERROR_INVALID_PARAMETER).
HHOOK SetWindowsHookEx(int idHook, HookProc proc, ThreadId thread);
// From now on the hook is not called (a call under way runs to its end). False for a handle that
// is not an installed hook (ERROR_INVALID_HOOK_HANDLE).
bool UnhookWindowsHookEx(HHOOK hook);
// Inside a hook procedure: passes the event to the next hook of the chain and answers its result
// (0 when there is none). Outside one it answers 0. `hook` is not looked at, as on the platform.
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);

namespace model {
// For platform/desktop's input. The low-level mouse hooks for one event; true when swallowed.
bool RunLowLevelMouseHooks(UINT message, const MSLLHOOKSTRUCT& info);
// The WH_MOUSE hooks of `thread`, run on it, for a mouse message about to reach `info.hwnd`;
// true when discarded. A thread that does not run them within kLowLevelHookTimeout gets the
// message as if they had let it pass.
bool RunMouseHooks(ThreadId thread, UINT message, const MOUSEHOOKSTRUCT& info);
}  // namespace model

}  // namespace vl::win
