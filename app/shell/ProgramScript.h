// The main program's steps of the desktop script (platform/desktop/desktop_script.h), which the
// user's script waits on when it must act on what the program has noticed:
//
//   wait-address-noticed MS  waits until the program's focus tick has seen the address of the
//                          window in front (a new address stops all reading, so the pointer
//                          is put on the page after it); fails after MS milliseconds
//   wait-page-noticed MS   waits until the program has loaded and a pass of its hover reader has
//                          seen the window under the pointer (the page whose selection Play
//                          reads); fails after MS milliseconds on the layer's clock
//   wait-start-over MS     waits until the program's start is over, so that its tray icon takes
//                          clicks (the start ignores them, and a hover tick inside it may read
//                          a page to its end first); fails after MS milliseconds
//   wait-speech-off MS     waits until the program has switched speech off (the CTRL key or
//                          the alternative keypress, which takes effect at the next housekeeping
//                          tick); fails after MS milliseconds
//   wait-idle MS           waits until the program's start is over and no handler of its is
//                          under way (a command whose handling took messages, and so perhaps ran
//                          the user's next command inside it, has done its own later steps too);
//                          fails after MS milliseconds
//   wait-speech-ended MS   waits until no speech the program asked for is under way: the end of
//                          its text has come, once the last sample was played (so an Exit after
//                          it cuts nothing off); fails after MS milliseconds
//   tray left|right|double (in place of the desktop's own step) clicks the program's tray icon
//                          (double: twice with the left button) once the program takes the
//                          click: at once, or once the start that ignores the tray is over (a
//                          right click, also once no MP3 is being made or saved, no update runs
//                          and no menu is open), so that an Exit chosen at any moment is never
//                          lost; fails when no click was taken within 30 seconds
//   exit                   the user ends the program: Exit chosen in its tray menu (`tray
//                          right`, the menu answering Exit) once it takes the click; nothing
//                          when the program has already ended (a first start whose wizard the
//                          user cancelled never shows a tray that takes clicks). Fails as `tray`
#pragma once

#include "platform/win/message_queue.h"

namespace vl::app {

class Program;

// Registers the steps for `program`, which runs on `programThread` for as long as a script may.
void RegisterProgramScriptVerbs(Program& program, win::ThreadId programThread);

// Tells the steps that the program has ended and takes no more messages: `exit` then does
// nothing. Called on the program's thread once its loop is over.
void NoteProgramEnded();

}  // namespace vl::app
