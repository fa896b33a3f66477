// modHook: the speech cursors and the program's system-wide hooks.
#pragma once

namespace vl::app {
class Program;
}

namespace vl::app::modHook {

// Puts the system cursors back when a speech cursor set is in force (gintCursorSet not 0).
void RestoreCursors(Program& program);

}  // namespace vl::app::modHook
