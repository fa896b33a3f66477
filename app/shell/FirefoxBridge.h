// modMain.CreateFirefoxBridge: the Firefox page reader (app/firefox/FFInterface.h) made for the
// main program and kept as frmMainAct.htmlctrlFF, listening for the extension.
#pragma once

#include "app/firefox/WinSockHostForm.h"

namespace vl::app {
class Program;
}

namespace vl::app::modMain {

// Nothing when Firefox is not installed. Otherwise the reader made before is shut down when it
// still listens, and a new reader becomes htmlctrlFF, its events heard by the main form, starts
// listening, and takes the data folder's html.ini, the highlight colours of the main form's
// pickers and the highlight control's fixed options. It answers the main form's check boxes
// (text reader window, selections only), gblnHighlight and the speech manager's Stop as the
// bridge needs them. Error 5 ends it silently; any other error is logged. Tests listen on
// another port (0: one the system picks).
void CreateFirefoxBridge(Program& program, int port = firefox::WinSockHostForm::kBridgePort);

}  // namespace vl::app::modMain
