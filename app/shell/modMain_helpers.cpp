// modMain: the small helpers used throughout the program.
#include "app/shell/ComCalls.h"
#include "app/shell/Program.h"
#include "app/shell/modHook.h"
#include "app/shell/modMain.h"
#include "interfaces/HtmlctrlIE.h"
#include "platform/com/invoke.h"
#include "platform/win/window.h"
#include "platform/win/window_input.h"

namespace vl::app::modMain {

// Brings a window to the front with the keyboard focus, undoes the page highlight and the cursors
// together, and writes a colour number as six hex digits; these helpers do not call one another.
bool ForceForeground(win::HWND window) {
    const win::HWND foreground = win::GetForegroundWindow();
    if (foreground == window) return true;
    const auto foregroundThread = win::GetWindowThreadProcessId(foreground).thread;
    const auto windowThread = win::GetWindowThreadProcessId(window).thread;
    if (foregroundThread == windowThread) {
        win::SetForegroundWindow(window);
        return win::SetFocus(window) != 0;
    }
    // While the two threads share input state, the foreground and focus changes can take effect
    // across them; the matching detach below must follow, or their focus stays tied together.
    win::AttachThreadInput(foregroundThread, windowThread, true);
    win::SetForegroundWindow(window);
    const bool focused = win::SetFocus(window) != 0;
    win::AttachThreadInput(foregroundThread, windowThread, false);
    return focused;
}

void ResetHighlight(Program& program) {
    // Without a highlight control, the cursors are still restored.
    if (const auto& control = program.state.frmMainAct.HtmlctrlIE)
        Check(com::CallMethod(control.get(), HtmlctrlIE::unhighlight));
    modHook::RestoreCursors(program);
}

std::u16string ColourToHex(std::int32_t colour) {
    constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    // Integer division truncates toward zero, as the language's does, which decides the bytes of a
    // negative number (a system colour).
    std::u16string hex;
    // Lowest byte first: 0x0000FF gives "FF0000". For 0x8000000F the divisions give -8388607 and
    // -32767, hence "0F0101", where shifts would give "0F0000".
    for (const std::int32_t byte :
         {colour & 0xFF, (colour / 256) & 0xFF, (colour / 65536) & 0xFF}) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0xF];
    }
    return hex;
}

win::HWND GetOwnWindow(win::HWND window) {
    return window;
}

}  // namespace vl::app::modMain
