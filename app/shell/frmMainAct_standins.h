// The main form's procedures that the helpers call and that later parts of the program build:
// here they do only what those callers rely on.
#pragma once

namespace vl::app {
class Program;
}

namespace vl::app::frmMainActCalls {

// Shows the toolbar for a readable page or hides it; for now only ToolbarShowing follows.
void ShowHideBar(Program& program, bool show);
// The main form's access_StopAll, when the program has a main form (frmMainAct_play.cpp).
void access_StopAll(Program& program);

}  // namespace vl::app::frmMainActCalls
