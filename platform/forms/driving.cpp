#include "platform/forms/driving.h"

#include "platform/forms/form.h"
#include "platform/forms/keys.h"
#include "platform/vb/error.h"
#include "platform/win/message_queue.h"
#include "platform/win/window.h"
#include "platform/win/window_input.h"
#include "platform/win/window_messages.h"

namespace vl::forms::drive {

namespace {

// The window that takes a click on the control, and the point in that window's client area.
struct ClickTarget {
    win::HWND hwnd;
    win::POINT at;
};

ClickTarget TargetOf(const Control& control, win::POINT point) {
    if (control.hWnd()) return {control.hWnd(), point};
    const win::RECT r = control.PixelRectInForm();
    return {control.Parent().hWnd(), {r.left + point.x, r.top + point.y}};
}

void ClickWindow(win::HWND hwnd, win::POINT at) {
    const win::LPARAM where = win::MakeLParam(at.x, at.y);
    win::PostMessage(hwnd, kMsgLButtonDown, 0x0001, where);
    win::PostMessage(hwnd, kMsgLButtonUp, 0, where);
    win::DoEvents();
}

// The key (and Shift) that types a character that is not a letter, on the layout CharOfKey uses.
struct KeyStroke {
    int keyCode;
    int shift;
};
KeyStroke KeyOfCharacter(char16_t ch) {
    for (int key = 0x08; key <= 0xDE; ++key) {
        if (CharOfKey(key, 0) == ch) return {key, 0};
        if (CharOfKey(key, kShiftMask) == ch) return {key, kShiftMask};
    }
    return {0, 0};
}

win::HWND KeyboardTarget() {
    if (const win::HWND focus = win::GetFocus()) return focus;
    return win::GetForegroundWindow();
}

}  // namespace

win::POINT ScreenPointOf(const Control& control) {
    const win::RECT r = control.PixelRectInForm();
    return win::ClientToScreen(control.Parent().hWnd(),
                               {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

void Press(Control& control) {
    const win::RECT r = control.PixelRectInForm();
    ClickAt(control, {r.width() / 2, r.height() / 2});
}

void ClickAt(Control& control, win::POINT point) {
    const ClickTarget target = TargetOf(control, point);
    ClickWindow(target.hwnd, target.at);
}

void PressKey(int keyCode, int shift) {
    const win::HWND target = KeyboardTarget();
    if (!target) return;
    const bool alt = (shift & kAltMask) != 0;
    detail::HoldModifiers(shift);
    win::PostMessage(target, alt ? kMsgSysKeyDown : kMsgKeyDown, win::WPARAM(keyCode), 0);
    win::PostMessage(target, alt ? kMsgSysKeyUp : kMsgKeyUp, win::WPARAM(keyCode), 0);
    win::DoEvents();
    detail::HoldModifiers(0);
}

void Type(std::u16string_view text) {
    for (char16_t ch : text) {
        if (ch >= u'a' && ch <= u'z')
            PressKey(ch - u'a' + 'A');
        else if (ch >= u'A' && ch <= u'Z')
            PressKey(ch, kShiftMask);
        else
            PressKey(KeyOfCharacter(ch).keyCode, KeyOfCharacter(ch).shift);
    }
}

void Pick(ListControl& list, int index) {
    if (index < 0 || index >= list.ListCount()) vb::Raise(vb::kInvalidPropertyArrayIndex);
    const int row = list.RowHeight();
    if (auto* combo = dynamic_cast<ComboBox*>(&list)) {
        Press(*combo);
        if (!combo->DropDownWindow()) return;
        ClickWindow(combo->DropDownWindow(), {4, index * row + row / 2});
        return;
    }
    auto& box = static_cast<ListBox&>(list);
    ClickAt(box, {4, (index - box.TopIndex()) * row + row / 2});
}

void Close(Form& form) {
    win::PostMessage(form.hWnd(), win::WM_CLOSE, 0, 0);
    win::DoEvents();
}

}  // namespace vl::forms::drive
