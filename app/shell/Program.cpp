#include "app/shell/Program.h"

#include "app/shell/frmMainAct.h"

namespace vl::app {

Program::Program() = default;
Program::~Program() = default;

void Program::End(int status) {
    if (exitStatus_) return;
    exitStatus_ = status;
    if (onEnd) onEnd();
}

void Program::ShowMessageWindow() {}

void Program::UnloadMessageWindows() {}

}  // namespace vl::app
