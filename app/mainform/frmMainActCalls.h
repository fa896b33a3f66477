// The main form's procedures for callers that hold only the program; each acts on the main form
// when the program has one.
#pragma once

namespace vl::app {
class Program;
}

namespace vl::app::frmMainActCalls {

// frmMainAct::ShowHideBar for callers that hold only the program (frmMainAct_toolbar.cpp).
void ShowHideBar(Program& program, bool show);
// The main form's access_StopAll, when the program has a main form (frmMainAct_play.cpp).
void access_StopAll(Program& program);
// The Play button as a Stop button (true) or a Play button (false); then the MP3 button follows
// the page: enabled unless the page is secure. Nothing without a toolbar.
void SetPlayButtonState(Program& program, bool stopButton);
// The MP3 button off (false), or on (true) in speak-selections mode only.
void ShowHideMP3Button(Program& program, bool state);

}  // namespace vl::app::frmMainActCalls
