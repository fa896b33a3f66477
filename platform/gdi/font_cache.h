// Realised fonts (internal): a font description resolved to a FreeType face at its pixel size,
// with its metrics, shared by every context that selects an equal font.
//
// Characters the face lacks. A line is laid out in runs: the characters the face has in it, each
// character it lacks in the face that fontconfig's fallback order (the installed fonts sorted by
// closeness to the face's family and style) finds first among those that have it, at the same
// size; a character no installed font has takes the width of the face's missing-glyph (.notdef)
// and is drawn as a box of that width, as the platform draws a missing glyph, so that a word of
// it shows where it stands. A default-ignorable character (a zero-width space, a direction
// mark) that no font has takes no width and shows nothing. Measuring and drawing lay out alike,
// so widths and what is drawn agree. Which font has a character is looked up once per style and
// character and kept (at most kMaxFallbackEntries answers; the sorted order once per style).
#pragma once

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/fonts.h"

namespace vl::gdi::detail {

inline constexpr std::size_t kMaxFallbackEntries = 4096;

// The characters a font has, copied out of fontconfig's set: pages of 256 characters, a bit
// each. (Nothing of fontconfig is kept: its sets point inside themselves by offsets, which leak
// checkers cannot follow.)
class Coverage {
public:
    Coverage() = default;
    explicit Coverage(const FcCharSet* characters);
    bool Has(char32_t c) const;

private:
    struct Page {
        char32_t base;  // the first character, a multiple of 256
        std::uint32_t bits[8];
    };
    std::vector<Page> pages_;  // by base
};

struct RealizedFont {
    RealizedFont() = default;
    RealizedFont(const RealizedFont&) = delete;
    RealizedFont& operator=(const RealizedFont&) = delete;
    ~RealizedFont();

    cairo_scaled_font_t* scaled = nullptr;  // owned
    TEXTMETRIC metrics;
    int underlineOffset = 0;  // from the baseline down to the underline's top edge
    int underlineThickness = 1;

    // For the characters the face lacks.
    const Coverage* coverage = nullptr;  // the face's characters (kept by the cache)
    std::string family;
    bool bold = false, italic = false;
    double em = 0;
    int missingAdvance = 0;  // the face's .notdef advance, whole pixels

    // The face `fallback` at this font's size, made once (the fonts that stand in for one face
    // are few: at most the installed ones).
    cairo_scaled_font_t* FallbackAtSize(cairo_font_face_t* fallback) const;

private:
    mutable std::mutex fallbackMutex_;
    mutable std::map<cairo_font_face_t*, cairo_scaled_font_t*> fallbacks_;  // owned
};

std::shared_ptr<const RealizedFont> Realize(const Font& font);

// One run of glyphs of one scaled font.
struct GlyphRun {
    cairo_scaled_font_t* font = nullptr;
    std::vector<cairo_glyph_t> glyphs;
};
// A character no installed font has: a box `advance` wide from x.
struct MissingGlyph {
    double x = 0;
    int advance = 0;
};
struct LineGlyphs {
    std::vector<GlyphRun> runs;
    std::vector<MissingGlyph> missing;
};

// The glyphs of one line, the first one's origin at (x, baselineY); answers the line's advance
// width in whole pixels. `glyphs` may be null when only the width is wanted.
int LayOut(const RealizedFont& font, std::u16string_view text, double x, double baselineY,
           LineGlyphs* glyphs);

// How many times the fonts have been searched for a character the face lacks (once per style
// and character while the answer is kept): what a test of the cache counts.
std::uint64_t FallbackSearches();
// How many answers are kept now: at most kMaxFallbackEntries.
std::size_t FallbackEntries();

}  // namespace vl::gdi::detail
