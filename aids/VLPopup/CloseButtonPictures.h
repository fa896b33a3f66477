// The close button's two 16 x 16 pictures, drawn here: a raised grey square with a dark cross
// (released) and the same square sunken, the cross one pixel lower and to the right (pressed).
#pragma once

#include "platform/forms/picture.h"

namespace vl::vlpopup {

forms::Picture CloseButtonReleased();
forms::Picture CloseButtonPressed();

}  // namespace vl::vlpopup
