// The pronunciation editor as the options dialog opens it. (The dialog's fill, OK, Cancel and
// Reset, its tabs, layout and alternative keypress are app/options.)
#include "app/mainform/frmMainAct.h"
#include "app/options/ReaderHover.h"
#include "app/options/frmProns.h"
#include "app/shell/Program.h"

namespace vl::app {

frmProns& frmMainAct::PronunciationEditor() {
    if (!prons_) {
        prons_ = forms::New<frmProns>();
        prons_->SetProgram(program());
        prons_->SetOptionsDialog(*this);
    }
    return *prons_;
}

void frmMainAct::cmdProns_Click() {
    KillHover(program());
    program().state.modMain.gblnPronsOpen = true;
    LocaliseProns();
    PronunciationEditor().Show(forms::kModeless);
}

}  // namespace vl::app
