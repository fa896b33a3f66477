// Realised fonts (internal): a font description resolved to a FreeType face at its pixel size,
// with its metrics, shared by every context that selects an equal font; and a line of text laid
// out as glyphs.
//
// A line is laid out by Pango: the bidirectional algorithm (FriBidi) orders it under a base
// direction, HarfBuzz shapes each run (Arabic letters joined, marks on their letters), and
// fontconfig's fallback (the fonts sorted by closeness to the face's family and style, with the
// configuration's substitutions and defaults) draws the characters the face lacks, at the same
// size. Glyph positions are whole pixels and kerning is off, so a line of simple text is the sum
// of its characters' advances. A character no font has takes the width of the face's
// missing-glyph (.notdef) and is drawn as a box of that width, as the platform draws a missing
// glyph; a default-ignorable character (a zero-width space, a direction mark) takes no room.
// Measuring and drawing lay out alike, so widths and what is drawn agree.
#pragma once

#include <cairo.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/fonts.h"
#include "platform/gdi/line_clusters.h"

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

    // What the shaper asks for.
    std::string family;
    bool bold = false, italic = false;
    double em = 0;
    int missingAdvance = 0;  // the face's .notdef advance, whole pixels
};

std::shared_ptr<const RealizedFont> Realize(const Font& font);

// One run of glyphs of one scaled font.
struct GlyphRun {
    GlyphRun() = default;
    GlyphRun(GlyphRun&& other) noexcept;
    GlyphRun& operator=(GlyphRun&&) = delete;
    GlyphRun(const GlyphRun&) = delete;
    ~GlyphRun();

    cairo_scaled_font_t* font = nullptr;  // a reference of its own
    std::vector<cairo_glyph_t> glyphs;
};
// A character no font has: a box `advance` wide from x.
struct MissingGlyph {
    double x = 0;
    int advance = 0;
};
struct LineGlyphs {
    std::vector<GlyphRun> runs;
    std::vector<MissingGlyph> missing;
};

// The glyphs of one line in the order of `base`, the leftmost one's origin at (x, baselineY);
// answers the line's advance width in whole pixels. `glyphs` may be null when only the width is
// wanted. With `advances`, also the width each UTF-16 unit of the text takes: a cluster's (a
// letter with its marks, a ligature, a surrogate pair) goes to its first unit, the others take 0.
// With `clusters`, where each cluster stands, left to right (line_clusters.h).
int LayOut(const RealizedFont& font, std::u16string_view text, Reading base, double x,
           double baselineY, LineGlyphs* glyphs, std::vector<int>* advances = nullptr,
           std::vector<LineCluster>* clusters = nullptr);

}  // namespace vl::gdi::detail
