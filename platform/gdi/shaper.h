// The shaper: text laid out as glyphs, once, and kept.
//
// A line is laid out by Pango: the bidirectional algorithm (FriBidi) orders it under a base
// direction, HarfBuzz shapes each run (Arabic letters joined, marks on their letters), and
// fontconfig's fallback (the fonts sorted by closeness to the face's family and style, with the
// configuration's substitutions and defaults) draws the characters the face lacks, at the same
// size. Glyph positions are whole pixels, and kerning and standard ligatures are off (required
// ones, as Arabic's lam-alef, stay), so a line of simple text is the sum of its characters'
// advances. A character no font has takes the width of the face's missing-glyph (.notdef) and is
// drawn as a box of that width, as the platform draws a missing glyph; a default-ignorable
// character (a zero-width space, a direction mark) takes no room.
//
// Text that needs no shaping does not go to Pango: a line whose every character is drawn the same
// alone as among others (ShapesAlone) and that no reordering changes (no right-to-left letter in
// a left-to-right line, nothing but right-to-left letters and neutral signs in a right-to-left
// one) is laid out from each character's own glyph and advance, which Pango gives once per
// character and font; in a right-to-left line a sign with a mirror image is drawn as that image,
// as HarfBuzz's table names it. A blank (the plain or the no-break space) has no font of its own
// in Pango's line, which draws it in the font beside it: a line with a blank and a glyph from
// another font than the blank's (a sign the face lacks) goes to Pango. Both ways give the same
// glyphs from the same fonts at the same places, and the same advance and left edge for every
// UTF-16 unit; so a line's look and a text's width do not change with the way it takes.
//
// Shaped text is kept: Shape answers the same object for the same font, text and direction while
// the font's cache holds it (a few megabytes a font; what was shaped longest ago goes first), so a
// line measured and then drawn, or a word that comes again, is shaped once.
//
// Threads. Every function here may be called on any thread, at once. The process has one Pango
// font map, and every call the layer makes into Pango, cairo's scaled fonts, FreeType and
// fontconfig is made under one lock (text_libraries.h): a thread that shapes what no cache holds,
// realises a font or draws glyphs waits while another does. What is kept (each character's own
// glyph, shaped text) is read without that lock, and a ShapedText may be used and let go on any
// thread.
//
// A line drawn as TextOut(x, y, text, reading) draws it, and the left edge of a unit's cluster:
//
//     const auto line = gdi::Shape(font, text, gdi::Reading::RightToLeft);
//     dc.DrawShaped(x, y, *line);
//     const int caret = x + line->lefts()[unit];
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gdi/fonts.h"
#include "platform/gdi/line_clusters.h"

namespace vl::gdi {

namespace detail {

struct RealizedFont;

// A reference of its own to a scaled font, taken without a lock (a count) and let go under the
// text libraries' lock (text_libraries.h), which the letting go takes: a ShapedText must not go
// while that lock is held.
class ScaledFontRef {
public:
    explicit ScaledFontRef(cairo_scaled_font_t* font) : font_(cairo_scaled_font_reference(font)) {}
    ScaledFontRef(const ScaledFontRef& other) : ScaledFontRef(other.font_) {}
    ScaledFontRef(ScaledFontRef&& other) noexcept : font_(std::exchange(other.font_, nullptr)) {}
    ScaledFontRef& operator=(const ScaledFontRef&) = delete;
    ~ScaledFontRef();
    cairo_scaled_font_t* get() const { return font_; }

private:
    cairo_scaled_font_t* font_;
};

// A glyph of shaped text: its origin from the text's left edge and baseline, the first UTF-16
// unit of the cluster it belongs to, and the font that draws it, or a box of the missing glyph's
// width (`index`) where no font has the character.
struct ShapedGlyph {
    static constexpr std::uint16_t kMissingBox = 0xFFFF;
    unsigned long index = 0;
    float x = 0, y = 0;
    std::uint32_t unit = 0;
    std::uint16_t font = 0;  // into ShapedText::fonts(), or kMissingBox
};

}  // namespace detail

// Text shaped in one font under one base direction, in the order it is seen from the left.
class ShapedText {
public:
    ShapedText(int width, int ascent, std::vector<int> advances, std::vector<int> lefts,
               std::vector<LineCluster> clusters, std::vector<detail::ShapedGlyph> glyphs,
               std::vector<detail::ScaledFontRef> fonts)
        : width_(width),
          ascent_(ascent),
          advances_(std::move(advances)),
          lefts_(std::move(lefts)),
          clusters_(std::move(clusters)),
          glyphs_(std::move(glyphs)),
          fonts_(std::move(fonts)) {}

    // The advance width of the whole text, whole pixels.
    int width() const { return width_; }
    // The font's ascent: from the top of a line of it down to the baseline.
    int ascent() const { return ascent_; }
    // The text's length in UTF-16 units.
    std::size_t size() const { return advances_.size(); }
    // Per UTF-16 unit, the width it takes: a cluster's (a letter with its marks, a ligature, a
    // surrogate pair) on its first unit, 0 on the others; they add up to width().
    const std::vector<int>& advances() const { return advances_; }
    // Per UTF-16 unit, the left edge of its cluster's box from the text's left edge (the same for
    // every unit of a cluster): in a right-to-left run, the later a cluster, the further left.
    const std::vector<int>& lefts() const { return lefts_; }
    // The clusters from left to right, each with the units it draws (line_clusters.h): what
    // places a selection or a mark on characters as this text draws them.
    const std::vector<LineCluster>& clusters() const { return clusters_; }
    // What drawing reads: the glyphs from left to right, and the fonts they name.
    const std::vector<detail::ShapedGlyph>& glyphs() const { return glyphs_; }
    const std::vector<detail::ScaledFontRef>& fonts() const { return fonts_; }
    // The bytes it holds, for the cache's budget.
    std::size_t memoryBytes() const {
        return sizeof(*this) + (advances_.size() + lefts_.size()) * sizeof(int) +
               clusters_.size() * sizeof(LineCluster) +
               glyphs_.size() * sizeof(detail::ShapedGlyph) +
               fonts_.size() * sizeof(detail::ScaledFontRef);
    }

private:
    int width_, ascent_;
    std::vector<int> advances_, lefts_;
    std::vector<LineCluster> clusters_;
    std::vector<detail::ShapedGlyph> glyphs_;
    std::vector<detail::ScaledFontRef> fonts_;
};

// The text shaped in `font` under the base direction `base`: from the font's cache when it was
// shaped there before, else shaped now (and kept, unless it is longer than a long line).
std::shared_ptr<const ShapedText> Shape(const Font& font, std::u16string_view text, Reading base);

// A font kept ready for the shaper, for a caller that shapes word after word in one font (a
// page's layout): Shape and ClusterAdvances without finding the font again at each call.
class ShapingFont {
public:
    explicit ShapingFont(const Font& font);

    std::shared_ptr<const ShapedText> Shape(std::u16string_view text, Reading base) const;
    // The width each UTF-16 unit of the text takes (ShapedText::advances), into `advances`, one
    // per unit; where it needs no shaping, without its glyphs.
    void ClusterAdvances(std::u16string_view text, Reading base, std::span<int> advances) const;

private:
    std::shared_ptr<const detail::RealizedFont> font_;
};

// Whether a character is drawn the same alone as among any others (of the scripts and signs that
// do not join, carry no marks and take no part in a cluster): Latin, Greek, Cyrillic and their
// signs, general punctuation, symbols, the CJK scripts, Hebrew letters. Not the characters that
// join or mark (Arabic, combining marks, Indic scripts), nor spaces other than the plain and the
// no-break one, the hyphenation point (which a font may draw otherwise beside a letter), controls
// or format characters.
bool ShapesAlone(char32_t c);

namespace detail {

// The same on a realised font.
std::shared_ptr<const ShapedText> Shape(const RealizedFont& font, std::u16string_view text,
                                        Reading base);
// The text laid out by Pango alone, whatever it holds, and not kept: what the quick way must
// agree with.
std::shared_ptr<const ShapedText> ShapeWithPango(const RealizedFont& font, std::u16string_view text,
                                                 Reading base);
// The width of the text, and the width of each of its UTF-16 units (ShapedText::advances), without
// its glyphs where it needs no shaping.
int Measure(const RealizedFont& font, std::u16string_view text, Reading base);
void Advances(const RealizedFont& font, std::u16string_view text, Reading base,
              std::span<int> advances);

// What a font keeps for the shaper: each character's own glyph, and the text shaped in it.
struct ShapeCache;
std::shared_ptr<ShapeCache> MakeShapeCache();

}  // namespace detail

}  // namespace vl::gdi
