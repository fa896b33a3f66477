// The sizes that images, form controls, frames and plug-ins take on a line, in layout pixels.
//
// Sizes come from the element's attributes where the page gives them (width and height, a text
// field's size, a text area's cols and rows, a list's size) and otherwise from fixed defaults
// measured in the page's font, so a page lays out the same everywhere:
//   - IMG, INPUT type image: width and height (one given: square), else 24 x 24;
//   - text fields: size (default 20) average characters + 6 wide, a line + 4 high;
//   - buttons: their value's width + 16 (value "Submit" or "Reset" by default), a line + 4;
//   - check boxes and radio buttons: 13 x 13; file fields: 220 wide, a line + 4;
//   - SELECT: the widest option + 24 wide; a drop-down list a line + 4 high, a list box (size
//     above 1, or multiple) size rows (4 when size says none) of a line, + 4;
//   - TEXTAREA: cols (20) average characters + 6 by rows (2) lines + 4;
//   - IFRAME, OBJECT, EMBED, APPLET, CANVAS, VIDEO, AUDIO: width and height, else 300 x 150.
// FRAMEs take the place their FRAMESET gives them (frameset_layout.h).
#pragma once

#include "platform/html/font_metrics.h"
#include "platform/html/tree.h"

namespace vl::html::detail {

struct Size {
    int width = 0, height = 0;
};

Size ObjectSize(const Tree& tree, NodeId element, const FontMetrics& metrics);

}  // namespace vl::html::detail
