// Headless driving: what a person does to a form through the screen, for tests and the run
// scenario. Each call acts as the user's mouse or keyboard would, then runs the calling thread's
// waiting messages (the forms' thread must be the caller), so the events have run on return.
// The mouse goes where a person's would: the pointer moves onto the point first, and the window
// under it takes the button, so a control hidden behind another window is not reached.
//
//     vl::forms::drive::Press(*form->cmdOK);
//     vl::forms::drive::Type(u"hello");       // to the control with the focus
//     vl::forms::drive::Pick(*form->cmbVoices, 2);
//     vl::forms::drive::DoubleClick(*form->lstWords);
#pragma once

#include <string_view>

#include "platform/forms/control.h"
#include "platform/forms/lists.h"

namespace vl::forms {
class Form;
}

namespace vl::forms::drive {

// The centre of a control on the screen, and a point of it (pixels from its top-left corner),
// in screen pixels.
win::POINT ScreenPointOf(const Control& control);
win::POINT ScreenPointOf(const Control& control, win::POINT point);
// The pointer moves onto the control's centre, or a point of it: MouseMove there, with the
// buttons held.
void MoveTo(Control& control);
void MoveTo(Control& control, win::POINT point);
// A button (MouseButtons: kLeftButton, kRightButton, kMiddleButton) goes down or up where the
// pointer is; with moves between them, a drag.
void PressButton(int button = kLeftButton);
void ReleaseButton(int button = kLeftButton);
// A click (down and up) at the control's centre, or with any button at a point of it.
void Press(Control& control);
void ClickAt(Control& control, win::POINT point, int button = kLeftButton);
// A double click of the left button at the control's centre or a point of it: down, up, the
// double-click message, up.
void DoubleClick(Control& control);
void DoubleClickAt(Control& control, win::POINT point);
// A key going down and up (with Shift, Ctrl and Alt as ShiftState bits) at the keyboard focus.
void PressKey(int keyCode, int shift = 0);
// Types the text's characters, one key each (with Shift where the US layout needs it); error 5
// for a character no key types.
void Type(std::u16string_view text);
// Picks an item as the user does: a click on its row in a list box; in a combo box, a click that
// opens the drop-down list and a click on the row there.
void Pick(ListControl& list, int index);
// The user's close box (Alt+F4 does the same).
void Close(Form& form);

}  // namespace vl::forms::drive
