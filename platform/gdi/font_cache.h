// Realised fonts (internal): a font description resolved to an installed face at its pixel size,
// with its metrics, shared by every context that selects an equal font. The shaper (shaper.h)
// lays text out in them.
#pragma once

#include <cairo.h>

#include <memory>
#include <string>

#include "platform/gdi/fonts.h"

namespace vl::gdi::detail {

struct ShapeCache;

struct RealizedFont {
    RealizedFont() = default;
    RealizedFont(const RealizedFont&) = delete;
    RealizedFont& operator=(const RealizedFont&) = delete;

    TEXTMETRIC metrics;
    int underlineOffset = 0;  // from the baseline down to the underline's top edge
    int underlineThickness = 1;

    // What the shaper asks for.
    std::string family;
    bool bold = false, italic = false;
    double em = 0;
    int missingAdvance = 0;  // the face's .notdef advance, whole pixels
    // What the shaper keeps for this font (shape_cache.h); it locks what it changes.
    std::shared_ptr<ShapeCache> shapes;
};

std::shared_ptr<const RealizedFont> Realize(const Font& font);

// The rendering options every font is drawn with; they live as long as the process.
cairo_font_options_t* FontOptions();

}  // namespace vl::gdi::detail
