/*
 * Records in shared state whether the toolbar counts as showing, without touching the toolbar.
 */
#include "app/shell/frmMainAct_standins.h"

#include "app/shell/Program.h"

namespace vl::app::frmMainActCalls {

void ShowHideBar(Program& program, bool show) {
    program.state.frmMainAct.ToolbarShowing = show;
}

}  // namespace vl::app::frmMainActCalls
