// The window's outline cut from its skin: every pixel whose colour differs from the key colour
// (the colour of the pixel at 0,0) belongs to the window, run by run along each row.
#pragma once

#include <optional>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/region.h"

namespace vl::forms {
class Form;
class PictureBox;
}  // namespace vl::forms

namespace vl::toolbar {

// The region of the drawing's non-key pixels; none when every pixel has the key colour (the
// window then keeps its whole rectangle).
std::optional<gdi::Region> MakeRegion(const gdi::Bitmap& drawing);

// The picture box's drawing (its picture over its background, at 0,0 of the form) cuts the
// form's window region, with redrawing.
void SkinForm(forms::PictureBox& picture, forms::Form& form);

}  // namespace vl::toolbar
