/*
 * Destroys the main form's members out of line, with no unload work.
 */
#include "app/mainform/frmMainAct.h"

#include "app/options/frmProns.h"
#include "app/shell/ErrorHandling.h"
#include "app/shell/Program.h"
#include "app/shell/modMain.h"

namespace vl::app {

// Members go in reverse declaration order: access_, the unload controllers, then prons_.
frmMainAct::~frmMainAct() = default;

}  // namespace vl::app
