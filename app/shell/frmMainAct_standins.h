// The main form's procedures that the helpers call and that later parts of the program build:
// here they do only what those callers rely on.
#pragma once

namespace vl::app {
class Program;
}

namespace vl::app::frmMainActCalls {

// frmMainAct::ShowHideBar for callers that hold only the program (frmMainAct_toolbar.cpp).
void ShowHideBar(Program& program, bool show);
// Stops the hover reader's reading and the speech; for now nothing is reading.
void access_StopAll(Program& program);
// The Play button as a Stop button (true) or a Play button (false); then the MP3 button follows
// the page: enabled unless the page is secure. Nothing without a toolbar.
void SetPlayButtonState(Program& program, bool stopButton);
// The MP3 button off (false), or on (true) in speak-selections mode only.
void ShowHideMP3Button(Program& program, bool state);

}  // namespace vl::app::frmMainActCalls
