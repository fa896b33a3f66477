// The size of text in a font, in pixels of the model screen: what TextWidth and TextHeight
// answer (in twips), and what controls lay their rows and tabs out by.
#pragma once

#include <string_view>

#include "platform/forms/font.h"
#include "platform/win/window_types.h"

namespace vl::forms {

// One line of text (line breaks measured as characters).
win::SIZE MeasureText(const Font& font, std::u16string_view text);
// The height of a line in the font.
int LineHeight(const Font& font);

}  // namespace vl::forms
