// The low-level mouse hook (modMain) that keeps the wheel from scrolling anything while the
// pronunciation editor is open, and the call-window hook (modSys) that brings the windows the
// program's thread creates to the front while the tray menu is up.
#include "app/shell/ErrorHandling.h"
#include "app/shell/Program.h"
#include "app/shell/modHook.h"
#include "platform/win/message_queue.h"
#include "platform/win/window_input.h"

namespace vl::app::modMain {

bool InstallMouseHook(Program& program) {
    auto& state = program.state.modMain;
    state.ghMouseHook = win::SetWindowsHookEx(
        win::WH_MOUSE_LL,
        [&program](int code, win::WPARAM wParam, win::LPARAM lParam) {
            return LowLevelMouseProc(program, code, wParam, lParam);
        },
        0);
    return state.ghMouseHook != 0;
}

void RemoveMouseHook(Program& program) {
    auto& state = program.state.modMain;
    if (state.ghMouseHook != 0)
        win::UnhookWindowsHookEx(static_cast<win::HHOOK>(state.ghMouseHook));
    state.ghMouseHook = 0;
    state.gblnMouseHooked = false;
}

win::LRESULT LowLevelMouseProc(Program& program, int code, win::WPARAM wParam, win::LPARAM lParam) {
    if (code == win::HC_ACTION && wParam == win::WM_MOUSEWHEEL &&
        program.state.modMain.gblnPronsOpen)
        return 1;
    return win::CallNextHookEx(0, code, wParam, lParam);
}

}  // namespace vl::app::modMain

namespace vl::app::modSys {

win::LRESULT CallWndProcHook(int code, win::WPARAM wParam, win::LPARAM lParam) {
    const auto* message = reinterpret_cast<const win::CWPSTRUCT*>(lParam);
    if (message && message->message == win::WM_CREATE) win::SetForegroundWindow(message->hwnd);
    return win::CallNextHookEx(0, code, wParam, lParam);
}

win::HHOOK InstallCallWndProcHook() {
    return win::SetWindowsHookEx(win::WH_CALLWNDPROC, CallWndProcHook, win::CurrentThreadId());
}

}  // namespace vl::app::modSys
