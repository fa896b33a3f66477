// The forms' steps of the desktop script (desktop/desktop_script.h). CONTROL is the name a control
// has in its form's design ("btnPlay"; an element of a control array with its index,
// "txtHotKeyAssign(0)"); TITLE... is the rest of the line, the exact title of the
// form's window, which the step waits for (30 s) as the user waits for a window to open:
//
//   press CONTROL TITLE...       the user clicks the middle of the control
//   press-quick FIRST TITLE SECOND TITLE
//                                the user clicks FIRST, of the form titled so, and then SECOND, of
//                                the same form or another (a title with blanks in double quotes),
//                                quicker than the program takes the first click: the second is
//                                taken the first moment the first's thread takes its messages
//                                after it, inside the first click's handling when that takes
//                                messages (both clicks are made from that thread, so this holds on
//                                any machine); SECOND must be reachable then
//   type CONTROL TEXT TITLE...   the user clicks the control, takes its text away (End, then
//                                Backspace for each character) and types TEXT key by key (TEXT in
//                                double quotes when it holds blanks); a character that no key
//                                of the US layout types fails the step before any key
//   key CONTROL KEY TITLE...     the user presses and releases KEY at the control: Enter, Escape,
//                                Tab, Delete, Home, End, Up, Down, PageUp or PageDown; a control
//                                that does not have the keyboard's focus is clicked first
//   pick CONTROL INDEX TITLE...  the user chooses item INDEX (from 0) of a list box with a click on
//                                its row, or of a combo box with a click that opens its list and
//                                one on the row there; fails when the row is not in view or the
//                                control then shows another item
//   drag-thumb SLIDER POSITION TITLE...
//                                the user takes the slider's thumb with the left button and drags
//                                it along the channel to where POSITION's thumb stands, letting go
//                                there (moves as `drag` makes them); fails when the slider then
//                                shows another position
//   expect CONTROL enabled|disabled TITLE...
//                                the user sees the control enabled, or disabled (greyed), now;
//                                the step fails when it is not
//   wait-selected CONTROL TEXT TITLE...
//                                the user waits until the text box shows TEXT selected (in double
//                                quotes when it holds blanks; blanks marked beside it aside), such
//                                as the text reader's ticker bar marking the word spoken; fails
//                                after the script's patience
//
// Each goes through the model desktop's pointer, buttons and keyboard as the user's own do: a
// click lands on whatever window is under the pointer, and keys go to the keyboard's focus in the
// window in front. So a control that another window covers, that is hidden or disabled, or whose
// form is not in front when keys are pressed, is not reached, and the step fails saying so. A
// step goes on once the form's thread has taken the input (it fails when that takes more than
// 30 s). The control is looked up on its form's own thread, where forms live.
#pragma once

namespace vl::forms {

void RegisterFormsScriptVerbs();

}  // namespace vl::forms
