/*
 * Turns simulated button and wheel actions into posted mouse messages. A button action first
 * updates the mask of held buttons, while the wheel only reads it; both then pick a target window
 * and run the low-level hooks. If no hook swallows the event, PostMouseEvent runs the target
 * thread's hooks and posts the message. The mask is shared by all threads, and is atomic for that
 * reason.
 */
#include "platform/desktop/mouse.h"

#include <atomic>

#include "platform/desktop/keyboard.h"
#include "platform/desktop/pointer.h"
#include "platform/win/message_queue.h"
#include "platform/win/window.h"
#include "platform/win/window_input.h"
#include "platform/win/window_messages.h"
#include "platform/win/window_walk.h"

namespace vl::desktop {
namespace {

constexpr win::UINT HTCLIENT = 1;

std::atomic<win::WPARAM> gButtonsDown{0};

struct ButtonMessages {
    win::UINT down, up, doubleClick;
    win::WPARAM bit;
};

ButtonMessages MessagesOf(MouseButton button) {
    switch (button) {
        case MouseButton::Right:
            return {win::WM_RBUTTONDOWN, win::WM_RBUTTONUP, win::WM_RBUTTONDBLCLK, MK_RBUTTON};
        case MouseButton::Middle:
            return {win::WM_MBUTTONDOWN, win::WM_MBUTTONUP, 0x0209, MK_MBUTTON};
        case MouseButton::Left:
            break;
    }
    return {win::WM_LBUTTONDOWN, win::WM_LBUTTONUP, win::WM_LBUTTONDBLCLK, MK_LBUTTON};
}

// A button message to the window under the pointer (or holding the capture), in its client
// coordinates.
void ButtonEvent(win::UINT message) {
    // Point and target are settled before the hooks run, so a hook that changes the capture does
    // not redirect this event.
    const win::POINT at = GetCursorPos();
    const win::HWND target = detail::MouseTarget(at);
    if (!detail::PassLowLevelHooks(message, at, 0)) return;
    detail::PostMouseEvent(message, at, target, gButtonsDown);
}

}  // namespace

bool detail::PassLowLevelHooks(win::UINT message, win::POINT at, std::uint32_t mouseData) {
    win::MSLLHOOKSTRUCT info;
    info.pt = at;
    info.mouseData = mouseData;
    info.time = win::TickCount();
    return !win::model::RunLowLevelMouseHooks(message, info);
}

win::HWND detail::MouseTarget(win::POINT at) {
    if (const win::HWND capture = win::model::CaptureWindow()) return capture;
    const win::HWND under = win::WindowFromPoint(at);
    return under == win::GetDesktopWindow() ? 0 : under;
}

win::WPARAM detail::ButtonsHeld() {
    return gButtonsDown;
}

void detail::PostMouseEvent(win::UINT message, win::POINT at, win::HWND target,
                            win::WPARAM wParam) {
    // An event without a target ends here, after the low-level hooks have already seen it.
    if (!target) return;
    win::model::NoteUserInput(target);  // its process may bring a window it opens to the front
    const auto thread = win::GetWindowThreadProcessId(target).thread;
    if (win::model::RunMouseHooks(thread, message, {at, target, HTCLIENT, 0})) return;
    const bool screenPoint = message == win::WM_MOUSEWHEEL;
    const win::POINT where = screenPoint ? at : win::ScreenToClient(target, at);
    win::MSG msg;
    msg.hwnd = target;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = win::MakeLParam(where.x, where.y);
    msg.pt = at;
    win::PostToThread(thread, msg);
}

void model::PressButton(MouseButton button) {
    const auto m = MessagesOf(button);
    // The bit is set before the event, so the down message counts its own button; ReleaseButton
    // clears it first, so the up message does not. With left and right both held wParam is 3, and
    // releasing the left then sends 2.
    gButtonsDown |= m.bit;
    ButtonEvent(m.down);
}

void model::ReleaseButton(MouseButton button) {
    const auto m = MessagesOf(button);
    gButtonsDown &= ~m.bit;
    ButtonEvent(m.up);
}

void model::Click(MouseButton button) {
    PressButton(button);
    ReleaseButton(button);
}

void model::DoubleClick(MouseButton button) {
    const auto m = MessagesOf(button);
    Click(button);
    // Click has cleared the bit, so it is set again for the second press, which sends the
    // double-click message in place of a second down.
    gButtonsDown |= m.bit;
    ButtonEvent(m.doubleClick);
    ReleaseButton(button);
}

void model::TurnWheel(int delta) {
    const win::HWND target = detail::KeyboardTarget();
    // The distance is a signed 16-bit value in the high word: -120 becomes 0xFF88, so high is
    // 0xFF880000, and with the left button held wParam is 0xFF880001. The low-level hooks get high
    // without the button bits.
    const auto high = std::uint32_t(std::uint16_t(std::int16_t(delta))) << 16;
    const win::POINT at = GetCursorPos();
    if (!detail::PassLowLevelHooks(win::WM_MOUSEWHEEL, at, high)) return;
    detail::PostMouseEvent(win::WM_MOUSEWHEEL, at, target, win::WPARAM(high | gButtonsDown));
}

}  // namespace vl::desktop
