/*
 * Keeps a colour picker's stored value and its visible background in step, and defines the main
 * form's destructor.
 */
#include "app/shell/frmMainAct.h"

#include "app/shell/ErrorHandling.h"
#include "app/shell/Program.h"
#include "app/shell/frmProns.h"
#include "app/shell/modMain.h"

namespace vl::app {

void ColourPicker::Value(std::int32_t colour) {
    value_ = colour;
    BackColor(static_cast<OLE_COLOR>(colour));
}

frmMainAct::~frmMainAct() = default;

}  // namespace vl::app
