// Realised fonts (internal): a font description resolved to a FreeType face at its pixel size,
// with its metrics, shared by every context that selects an equal font.
#pragma once

#include <cairo.h>

#include <memory>
#include <string_view>
#include <vector>

#include "platform/gdi/fonts.h"

namespace vl::gdi::detail {

struct RealizedFont {
    RealizedFont() = default;
    RealizedFont(const RealizedFont&) = delete;
    RealizedFont& operator=(const RealizedFont&) = delete;
    ~RealizedFont();

    cairo_scaled_font_t* scaled = nullptr;  // owned
    TEXTMETRIC metrics;
    int underlineOffset = 0;  // from the baseline down to the underline's top edge
    int underlineThickness = 1;
};

std::shared_ptr<const RealizedFont> Realize(const Font& font);

// The glyphs of one line, the first one's origin at (x, baselineY); answers the line's advance
// width in whole pixels.
int LayOut(const RealizedFont& font, std::u16string_view text, double x, double baselineY,
           std::vector<cairo_glyph_t>* glyphs);

}  // namespace vl::gdi::detail
