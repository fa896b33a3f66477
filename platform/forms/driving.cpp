/*
 * Plays a user's part against a form: points of a control become screen points, where the desktop
 * model is told of pointer moves, buttons and keys. Mouse and key steps go through Then, which
 * runs the thread's waiting messages afterwards, so the next step meets the windows the last one
 * opened or closed. Type is built on PressKey, and Pick on clicks, between which it reads the
 * list's scroll position again.
 */
#include "platform/forms/driving.h"

#include <vector>

#include "platform/desktop/keyboard.h"
#include "platform/desktop/mouse.h"
#include "platform/desktop/pointer.h"
#include "platform/forms/form.h"
#include "platform/forms/keys.h"
#include "platform/vb/error.h"
#include "platform/win/message_queue.h"
#include "platform/win/window.h"
#include "platform/win/window_input.h"
#include "platform/win/window_messages.h"

namespace vl::forms::drive {

namespace {

desktop::MouseButton DesktopButton(int button) {
    switch (button) {
        case kRightButton:
            return desktop::MouseButton::Right;
        case kMiddleButton:
            return desktop::MouseButton::Middle;
        default:
            return desktop::MouseButton::Left;
    }
}

// Each step of the user's is followed by the thread's messages, as time passes between a
// person's moves: what a press opens is there for the release.
template <class Step>
void Then(Step step) {
    step();
    win::DoEvents();
}

void ClickScreen(win::POINT screen, int button) {
    Then([&] { desktop::model::MovePointer(screen); });
    Then([&] { desktop::model::PressButton(DesktopButton(button)); });
    Then([&] { desktop::model::ReleaseButton(DesktopButton(button)); });
}

// The keys held with a key, as the desktop's keyboard presses them.
std::vector<win::UINT> ModifiersOf(int shift) {
    std::vector<win::UINT> keys;
    if (shift & kCtrlMask) keys.push_back(desktop::VK_CONTROL);
    if (shift & kAltMask) keys.push_back(desktop::VK_MENU);
    if (shift & kShiftMask) keys.push_back(desktop::VK_SHIFT);
    return keys;
}

}  // namespace

win::POINT ScreenPointOf(const Control& control, win::POINT point) {
    // The rectangle is relative to the form's client area, so the control's corner is added before
    // the conversion: a control at 40,30 and the point 5,5 give 45,35.
    const win::RECT r = control.PixelRectInForm();
    return win::ClientToScreen(control.Parent().hWnd(), {r.left + point.x, r.top + point.y});
}

win::POINT ScreenPointOf(const Control& control) {
    const win::RECT r = control.PixelRectInForm();
    return ScreenPointOf(control, {r.width() / 2, r.height() / 2});
}

void MoveTo(Control& control) {
    Then([&] { desktop::model::MovePointer(ScreenPointOf(control)); });
}

void MoveTo(Control& control, win::POINT point) {
    Then([&] { desktop::model::MovePointer(ScreenPointOf(control, point)); });
}

void PressButton(int button) {
    Then([&] { desktop::model::PressButton(DesktopButton(button)); });
}

void ReleaseButton(int button) {
    Then([&] { desktop::model::ReleaseButton(DesktopButton(button)); });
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
    Then([&] { desktop::model::MovePointer(ScreenPointOf(control, point)); });
    Then([] { desktop::model::DoubleClick(); });
}

void PressKey(int keyCode, int shift) {
    const std::vector<win::UINT> modifiers = ModifiersOf(shift);
    for (const win::UINT m : modifiers)
        Then([&] { desktop::model::PressKey(m); });
    Then([&] { desktop::model::PressKey(win::UINT(keyCode)); });
    Then([&] { desktop::model::ReleaseKey(win::UINT(keyCode)); });
    // Modifiers go down before the key, so that it finds them held, and come up after it in
    // reverse: Ctrl, Shift, key down, then key, Shift, Ctrl up.
    for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m)
        Then([&] { desktop::model::ReleaseKey(*m); });
}

void Type(std::u16string_view text) {
    for (char16_t ch : text) {
        const auto stroke = KeyStrokeOf(ch);
        // The characters before this one have already been typed when the error is raised.
        if (!stroke) vb::Raise(vb::kInvalidProcedureCall);  // no key types it
        PressKey(stroke->keyCode, stroke->shift ? kShiftMask : 0);
    }
}

void Pick(ListControl& list, int index) {
    // Checked before any click, so a bad index leaves the list as it was.
    if (index < 0 || index >= list.ListCount()) vb::Raise(vb::kInvalidPropertyArrayIndex);
    const int row = list.RowHeight();
    if (auto* combo = dynamic_cast<ComboBox*>(&list)) {
        Press(*combo);
        const win::HWND dropDown = combo->DropDownWindow();
        if (!dropDown) return;
        // Scrolled as a user scrolls, by the scroll bar: a page at a time through its track, a
        // row at a time by its arrows once the thumb is in the way.
        const win::RECT area = win::GetClientRect(dropDown);
        // Gives -1 for a row above the visible part, 1 for one below it and 0 for one that can be
        // clicked: with top 3 and 8 rows, index 2 gives -1, 3 to 10 give 0 and 11 gives 1.
        const auto hidden = [&] {
            const int top = combo->DropDownTopIndex();
            return index < top ? -1 : index >= top + combo->DropDownRows() ? 1 : 0;
        };
        // The limit on turns ends the loop even if the list stops moving towards the row.
        for (int turn = 0; turn <= combo->ListCount() && hidden() != 0; ++turn) {
            const auto bar = combo->DropDownScrollBar(area);
            const int before = combo->DropDownTopIndex();
            const int x = bar.track.left + ComboBox::kScrollBarWidth / 2;
            ClickScreen(win::ClientToScreen(
                            dropDown, {x, hidden() < 0 ? bar.track.top : bar.track.bottom - 1}),
                        kLeftButton);
            // An unchanged top index shows that the click on the track scrolled nothing, so this
            // turn uses the arrow instead.
            if (combo->DropDownTopIndex() == before)
                ClickScreen(win::ClientToScreen(
                                dropDown, {x, hidden() < 0 ? bar.up.top : bar.down.bottom - 1}),
                            kLeftButton);
        }
        // Rows count from the first visible one and are clicked at half height: index 7 with top 5
        // and rows of 16 pixels gives y = 2 * 16 + 8 = 40.
        const int shown = index - combo->DropDownTopIndex();
        ClickScreen(win::ClientToScreen(dropDown, {4, shown * row + row / 2}), kLeftButton);
        return;
    }
    auto& box = static_cast<ListBox&>(list);
    ClickAt(box, {4, (index - box.TopIndex()) * row + row / 2});
}

void Close(Form& form) {
    // Posted, so it comes through the queue; the form's window procedure answers it with
    // UnloadFor, and a form whose handlers cancel stays open.
    win::PostMessage(form.hWnd(), win::WM_CLOSE, 0, 0);
    win::DoEvents();
}

}  // namespace vl::forms::drive
