#include "platform/forms/driving.h"

#include "platform/desktop/pointer.h"
#include "platform/forms/form.h"
#include "platform/forms/keys.h"
#include "platform/vb/error.h"
#include "platform/win/message_queue.h"
#include "platform/win/window.h"
#include "platform/win/window_input.h"
#include "platform/win/window_messages.h"
#include "platform/win/window_walk.h"

namespace vl::forms::drive {

namespace {

// Until the model desktop has buttons: the buttons held, and a button message to the window
// under the pointer.
win::WPARAM gButtonsHeld = 0;

win::WPARAM ButtonBit(int button) {
    return button == kRightButton ? 0x0002 : button == kMiddleButton ? 0x0010 : 0x0001;
}

void ButtonEvent(win::UINT message) {
    const win::POINT at = desktop::GetCursorPos();
    const win::HWND under = win::WindowFromPoint(at);
    if (!under || under == win::GetDesktopWindow()) return;
    const win::POINT client = win::ScreenToClient(under, at);
    win::PostMessage(under, message, gButtonsHeld, win::MakeLParam(client.x, client.y));
}

void ButtonDown(int button, bool doubleClick) {
    gButtonsHeld |= ButtonBit(button);
    const win::UINT left = doubleClick ? kMsgLButtonDblClk : kMsgLButtonDown;
    const win::UINT right = doubleClick ? kMsgRButtonDblClk : kMsgRButtonDown;
    const win::UINT middle = doubleClick ? kMsgMButtonDblClk : kMsgMButtonDown;
    ButtonEvent(button == kRightButton ? right : button == kMiddleButton ? middle : left);
}

void ButtonUp(int button) {
    gButtonsHeld &= ~ButtonBit(button);
    ButtonEvent(button == kRightButton    ? kMsgRButtonUp
                : button == kMiddleButton ? kMsgMButtonUp
                                          : kMsgLButtonUp);
}

void MovePointer(win::POINT screen) {
    desktop::model::MovePointer(screen);
    win::DoEvents();
}

void ClickScreen(win::POINT screen, int button) {
    MovePointer(screen);
    ButtonDown(button, false);
    ButtonUp(button);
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

win::POINT ScreenPointOf(const Control& control, win::POINT point) {
    const win::RECT r = control.PixelRectInForm();
    return win::ClientToScreen(control.Parent().hWnd(), {r.left + point.x, r.top + point.y});
}

win::POINT ScreenPointOf(const Control& control) {
    const win::RECT r = control.PixelRectInForm();
    return ScreenPointOf(control, {r.width() / 2, r.height() / 2});
}

void MoveTo(Control& control) {
    MovePointer(ScreenPointOf(control));
}

void MoveTo(Control& control, win::POINT point) {
    MovePointer(ScreenPointOf(control, point));
}

void PressButton(int button) {
    ButtonDown(button, false);
    win::DoEvents();
}

void ReleaseButton(int button) {
    ButtonUp(button);
    win::DoEvents();
}

void Press(Control& control) {
    ClickScreen(ScreenPointOf(control), kLeftButton);
}

void ClickAt(Control& control, win::POINT point, int button) {
    ClickScreen(ScreenPointOf(control, point), button);
}

void DoubleClick(Control& control) {
    const win::RECT r = control.PixelRectInForm();
    DoubleClickAt(control, {r.width() / 2, r.height() / 2});
}

void DoubleClickAt(Control& control, win::POINT point) {
    ClickScreen(ScreenPointOf(control, point), kLeftButton);
    ButtonDown(kLeftButton, true);
    ButtonUp(kLeftButton);
    win::DoEvents();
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
        const win::HWND dropDown = combo->DropDownWindow();
        if (!dropDown) return;
        ClickScreen(win::ClientToScreen(dropDown, {4, index * row + row / 2}), kLeftButton);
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
