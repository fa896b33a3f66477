// The options dialog's showing, and the pronunciation editor as the dialog opens it. (The dialog's
// fill, OK, Cancel and Reset, its tabs, layout and alternative keypress are app/options.)
#include "app/mainform/frmMainAct.h"
#include "app/options/ReaderHover.h"
#include "app/options/frmProns.h"
#include "app/shell/Program.h"

namespace vl::app {

void frmMainAct::ShowDialog() {
    // Shown where the window last stood, the dialog would lie under the toolbar when that was a
    // corner of the screen (the window's first place) or when the large layout has grown it.
    if (!Visible()) CenterOnScreen();
    Show(forms::kModeless);
}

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
