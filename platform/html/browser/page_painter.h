// Paints a page as its browser shows it: a white background, each run of text in the page font
// (scaled by the zoom) in its colours or, where selected, white on blue, each character's glyphs
// where its box stands (shaped with its word, as the layout measured it), a thin grey frame around
// each object, and the pages of frames inside their frames (page_display.h).
#pragma once

#include "platform/gdi/dc.h"
#include "platform/html/tree.h"

namespace vl::html::detail {

// Paints what of the page lies in `area` (window pixels of its client area) into `dc`.
void PaintPage(gdi::DC& dc, Tree& page, const win::RECT& area);

}  // namespace vl::html::detail
