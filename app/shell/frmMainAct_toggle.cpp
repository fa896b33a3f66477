// Switching speech on and off from the keyboard, the toolbar and Play.
#include "app/shell/ComCalls.h"
#include "app/shell/Program.h"
#include "app/shell/frmMainAct.h"
#include "app/shell/frmMainAct_standins.h"
#include "platform/vb/error.h"

namespace vl::app {

void frmMainAct::StopSpeech() {
    frmMainActCalls::access_StopAll(program());
    auto& controller = program().state.frmMainAct.mobjController2;
    if (!controller) vb::Raise(vb::kObjectVariableNotSet);
    Check(controller->StopSpeech());
}

void frmMainAct::ToggleSpeech() {
    program().laterParts.Run(u"frmMainAct.ToggleSpeech");
}

}  // namespace vl::app
