#include "platform/forms/tool_tip.h"

#include <algorithm>
#include <memory>

#include "platform/base/colour.h"
#include "platform/desktop/pointer.h"
#include "platform/desktop/screen.h"
#include "platform/forms/control.h"
#include "platform/forms/drawing.h"
#include "platform/forms/form.h"
#include "platform/forms/text_metrics.h"
#include "platform/gdi/window_paint.h"
#include "platform/win/message_queue.h"
#include "platform/win/window.h"
#include "platform/win/window_messages.h"
#include "platform/win/window_walk.h"

namespace vl::forms {
namespace {

// The text's margins inside the frame, pixels.
constexpr int kMarginX = 4, kMarginY = 2;

// What the thread's tooltip follows: the control under the pointer, the timer, the window.
struct Tracker {
    std::weak_ptr<Form> form;
    const Control* control = nullptr;  // null: the form's own surface, or nothing
    win::UINT_PTR timer = 0;
    win::HWND window = 0;
    win::TimePoint shownAt{};
    bool dismissed = false;  // pressed or timed out: not again until the pointer leaves
};

Tracker& ThisThread() {
    thread_local Tracker tracker;
    return tracker;
}

win::LRESULT ToolTipWindowProc(win::HWND hwnd, win::UINT message, win::WPARAM wParam,
                               win::LPARAM lParam) {
    if (message != gdi::WM_PAINT) return win::DefWindowProc(hwnd, message, wParam, lParam);
    gdi::PAINTSTRUCT paint;
    if (auto dc = gdi::BeginPaint(hwnd, paint)) {
        const win::RECT all = win::GetClientRect(hwnd);
        const COLORREF text = drawing::SysColour(colour::COLOR_INFOTEXT);
        drawing::Fill(*dc, all, drawing::SysColour(colour::COLOR_INFOBK));
        drawing::Frame(*dc, all, text);
        dc->SelectFont(drawing::GdiFont(Font{}));
        dc->SetBkMode(gdi::TRANSPARENT);
        dc->SetTextColor(text);
        dc->TextOut(kMarginX, kMarginY, win::GetWindowText(hwnd));
    }
    gdi::EndPaint(hwnd, paint);
    return 0;
}

void StopTimer(Tracker& t) {
    if (t.timer) win::KillTimer(0, t.timer);
    t.timer = 0;
}

void HideWindow(Tracker& t) {
    // The form's window takes the tooltip with it when it goes.
    if (t.window && win::IsWindow(t.window)) win::DestroyWindow(t.window);
    t.window = 0;
}

void Tick();

void StartTimer(Tracker& t, win::Millis after) {
    t.timer = win::SetTimer(0, t.timer, static_cast<std::uint32_t>(after.count()),
                            [](win::HWND, win::UINT_PTR, std::uint32_t) { Tick(); });
}

// The followed control, when it still stands under the pointer and can show its tooltip.
const Control* ControlUnderPointer(const Tracker& t, std::shared_ptr<Form>& form) {
    form = t.form.lock();
    if (!form || !form->IsLoaded() || !t.control) return nullptr;
    const win::HWND formWindow = form->hWnd();
    if (!win::IsWindowVisible(formWindow)) return nullptr;
    const auto controls = form->Controls();
    if (std::find(controls.begin(), controls.end(), t.control) == controls.end()) return nullptr;
    const Control& c = *t.control;
    if (!c.VisibleInForm() || !c.EnabledInForm()) return nullptr;
    const win::POINT pointer = desktop::GetCursorPos();
    // Nothing covers it: the window under the pointer is the form's (or a window in it).
    const win::HWND under = win::WindowFromPoint(pointer);
    if (!under || win::GetAncestor(under, win::Ancestor::Root) != formWindow) return nullptr;
    const win::RECT r = c.PixelRectInForm();
    const win::POINT at = win::ScreenToClient(formWindow, pointer);
    if (at.x < r.left || at.x >= r.right || at.y < r.top || at.y >= r.bottom) return nullptr;
    return &c;
}

void ShowWindowFor(Tracker& t, Form& form, const Control& control) {
    const std::u16string& text = control.ToolTipText();
    if (text.empty()) return;
    // Once per process (a second registration is refused), as forms register theirs.
    win::RegisterClass({.name = std::u16string(kToolTipClass), .proc = ToolTipWindowProc});
    const win::SIZE extent = MeasureText(Font{}, text);
    const int width = extent.cx + 2 * kMarginX, height = extent.cy + 2 * kMarginY;
    const win::POINT pointer = desktop::GetCursorPos();
    int x = pointer.x, y = pointer.y + kToolTipBelowPointer;
    x = std::max(0, std::min(x, desktop::ScreenWidth() - width));
    if (y + height > desktop::ScreenHeight()) y = pointer.y - height;  // above it, then
    t.window = win::CreateWindow({.className = std::u16string(kToolTipClass),
                                  .title = text,
                                  .style = win::WS_POPUP,
                                  .exStyle = win::WS_EX_TOPMOST | win::WS_EX_TOOLWINDOW |
                                             win::WS_EX_NOACTIVATE | win::WS_EX_TRANSPARENT,
                                  .rect = {x, y, x + width, y + height},
                                  .owner = form.hWnd()});
    if (!t.window) return;
    win::ShowWindow(t.window, win::SW_SHOWNOACTIVATE);
    gdi::UpdateWindow(t.window);
    t.shownAt = win::Now();
}

void Tick() {
    Tracker& t = ThisThread();
    std::shared_ptr<Form> form;
    const Control* control = ControlUnderPointer(t, form);
    const bool shown = t.window && win::IsWindow(t.window);
    if (!control) {
        // Left, hidden, disabled or gone: it comes again only over a control.
        HideWindow(t);
        StopTimer(t);
        t.control = nullptr;
        return;
    }
    if (!shown) {
        ShowWindowFor(t, *form, *control);
        if (t.window)
            StartTimer(t, kToolTipCheck);
        else
            StopTimer(t);
        return;
    }
    if (win::Now() - t.shownAt >= kToolTipShownFor) {
        HideWindow(t);
        StopTimer(t);
        t.dismissed = true;
    }
}

}  // namespace

win::HWND ShownToolTip() {
    const Tracker& t = ThisThread();
    return t.window && win::IsWindow(t.window) ? t.window : 0;
}

namespace detail {

void ToolTipPointerMoved(Form& form, const Control* control, int buttons) {
    Tracker& t = ThisThread();
    const bool same = control && t.control == control && t.form.lock().get() == &form;
    if (!same) {
        HideWindow(t);
        StopTimer(t);
        t.form = form.weak_from_this();
        t.control = control;
        t.dismissed = false;
    }
    if (buttons != 0) {
        // A drag: no tooltip while a button is held.
        HideWindow(t);
        StopTimer(t);
        return;
    }
    if (!control || control->ToolTipText().empty() || t.dismissed || ShownToolTip()) return;
    StartTimer(t, kToolTipDelay);  // from this move: the tooltip comes when the pointer rests
}

void ToolTipButtonPressed() {
    Tracker& t = ThisThread();
    HideWindow(t);
    StopTimer(t);
    if (t.control) t.dismissed = true;
}

}  // namespace detail

}  // namespace vl::forms
