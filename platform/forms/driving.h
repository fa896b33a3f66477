// Headless driving: what a person does to a form through the screen, for tests and the run
// scenario. Each call acts as the user's mouse or keyboard would, then runs the calling thread's
// waiting messages (the forms' thread must be the caller), so the events have run on return.
//
//     vl::forms::drive::Press(*form->cmdOK);
//     vl::forms::drive::Type(u"hello");       // to the control with the focus
//     vl::forms::drive::Pick(*form->cmbVoices, 2);
#pragma once

#include <string_view>

#include "platform/forms/control.h"
#include "platform/forms/lists.h"

namespace vl::forms {
class Form;
}

namespace vl::forms::drive {

// The centre of a control on the screen, in pixels.
win::POINT ScreenPointOf(const Control& control);
// A left click at the control's centre, or at a point of it (pixels from its top-left corner).
void Press(Control& control);
void ClickAt(Control& control, win::POINT point);
// A key going down and up (with Shift, Ctrl and Alt as ShiftState bits) at the keyboard focus.
void PressKey(int keyCode, int shift = 0);
// Types the text's characters, one key each.
void Type(std::u16string_view text);
// Picks an item as the user does: a click on its row in a list box; in a combo box, a click that
// opens the drop-down list and a click on the row there.
void Pick(ListControl& list, int index);
// The user's close box (Alt+F4 does the same).
void Close(Form& form);

}  // namespace vl::forms::drive
