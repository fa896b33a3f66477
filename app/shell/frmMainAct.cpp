#include "app/shell/frmMainAct.h"

#include "app/shell/ErrorHandling.h"
#include "app/shell/Program.h"
#include "app/shell/frmProns.h"
#include "app/shell/modMain.h"

namespace vl::app {

void ColourPicker::Value(std::int32_t colour) {
    value_ = colour;
    BackColor(static_cast<OLE_COLOR>(colour));
}

frmMainAct::~frmMainAct() = default;

void frmMainAct::tmrMouse_Timer() {
    Contained(program(), u"tmrMouse_Timer", [&] {
        if (program().state.frmMainAct.blnUnload) Unload();
    });
}

void frmMainAct::Form_Unload(int& /*cancel*/) {
    if (prons_ && prons_->IsLoaded()) prons_->Unload();
    program().UnloadMessageWindows();
    program().UnloadWindows8Notice();
    modMain::CloseAppMutex(program());
    program().MainFormTerminated();
}

}  // namespace vl::app
