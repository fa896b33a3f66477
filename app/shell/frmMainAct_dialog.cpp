// The options dialog's procedures that the rest of the program calls, as stand-ins until the
// dialog itself is built: the settings load into the controls and OK back out of them and the
// pronunciation editor's opening. (The tabs, the layout and the alternative keypress are
// app/options.)
//
// The load applies the settings once through OK, which rewrites settings.ini and TRSet.ini from
// the controls; so every stored value goes back as it came unless the user changed its control.
// Where a control cannot hold every stored value (the speed slider keeps tens only, the link text
// box keeps 30 characters, the voice list may lack the stored voice) OK writes the stored value
// while the control still shows what the load put there.
#include <algorithm>

#include "app/shell/ComCalls.h"
#include "app/shell/ErrorHandling.h"
#include "app/shell/LaterParts.h"
#include "app/shell/Program.h"
#include "app/shell/frmMainAct.h"
#include "app/shell/frmProns.h"
#include "app/shell/modHook.h"
#include "app/shell/modMain.h"
#include "interfaces/HtmlctrlIE.h"
#include "interfaces/ReaderWin.h"
#include "platform/com/bstr.h"
#include "platform/com/invoke.h"
#include "platform/win/files.h"
#include "platform/win/message_queue.h"

namespace vl::app {

frmProns& frmMainAct::PronunciationEditor() {
    if (!prons_) {
        prons_ = forms::New<frmProns>();
        prons_->SetProgram(program());
    }
    return *prons_;
}

void frmMainAct::cmdProns_Click() {
    program().state.modMain.gblnPronsOpen = true;
    LocaliseProns();
    PronunciationEditor().Show(forms::kModeless);
}

}  // namespace vl::app
