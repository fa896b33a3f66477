/*
 * Builds a fixed-border window, brings it to the front at load and clears the shared open flag at
 * unload.
 */
#include "app/shell/frmProns.h"

#include "app/shell/ErrorHandling.h"
#include "app/shell/Program.h"
#include "app/shell/modMain.h"

namespace vl::app {

void frmProns::Design() {
    Caption(u"Pronunciations");
    BorderStyle(forms::kBorderFixedSingle);
    ControlBox(true);
}

void frmProns::Form_Load() {
    Contained(program(), u"frmProns Form_Load", [&] {
        // The size is set first, because centring depends on it.
        SizeClientArea(kDesignedWidth, kDesignedHeight);
        CenterOnScreen();
        Topmost(true);
        modMain::ForceForeground(hWnd());
    });
}

void frmProns::Form_Unload(int& /*cancel*/) {
    program().state.modMain.gblnPronsOpen = false;
}

}  // namespace vl::app
