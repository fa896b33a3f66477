// The forms' step of the desktop script (desktop/desktop_script.h):
//
//   press CONTROL TITLE...    the user clicks the middle of the control named CONTROL (the
//                             name it has in its form's design: "btnPlay") of the form whose
//                             window is titled with the rest of the line, once that shows
//
// The control is looked up on its form's own thread, where forms live.
#pragma once

namespace vl::forms {

void RegisterFormsScriptVerbs();

}  // namespace vl::forms
