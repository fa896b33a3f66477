// The hover frame of the page reader in use (the Firefox reader or the HTML highlight control)
// goes, before the dialog changes what is read or opens the pronunciation editor.
#pragma once

namespace vl::app {

class Program;

// Failures of the reader's call reach the caller.
void KillHover(Program& program);

}  // namespace vl::app
