/*
 * Marks no speech cursor set as in force; a second call changes nothing.
 */
#include "app/shell/modHook.h"

#include "app/shell/Program.h"

namespace vl::app::modHook {

void RestoreCursors(Program& program) {
    auto& cursorSet = program.state.modHook.gintCursorSet;
    if (cursorSet == 0) return;
    cursorSet = 0;
}

}  // namespace vl::app::modHook
