// modMain: the test of the shared message text.
#include "app/shell/Program.h"
#include "app/shell/modMain.h"
#include "platform/vb/strings.h"

namespace vl::app::modMain {

bool HasMessage(Program& program) {
    program.UnloadMessageWindows();
    return !vb::Trim(program.state.modMain.gstrMessage).empty();
}

}  // namespace vl::app::modMain
