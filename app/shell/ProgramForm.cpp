/*
 * Sizes a form by adding its frame, outer minus inner size.
 */
#include "app/shell/ProgramForm.h"

namespace vl::app {

void ProgramForm::SizeClientArea(int width, int height) {
    Move(Left(), Top(), width + Width() - ScaleWidth(), height + Height() - ScaleHeight());
}

}  // namespace vl::app
