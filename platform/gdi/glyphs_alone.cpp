#include "platform/gdi/glyphs_alone.h"

#include <fribidi.h>
#include <hb.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/font_cache.h"
#include "platform/gdi/text_libraries.h"

namespace vl::gdi {

namespace {

struct Range {
    char32_t first, last;
};

// Sorted by first character. Spaces other than the plain and the no-break one (the blanks) are left
// out: Pango draws a space in the font of the text beside it, which a space on its own does not
// have (EachAlone takes the blanks' case). So is the hyphenation point, which a font may draw
// otherwise beside a letter than alone.
constexpr Range kAlone[] = {
    {0x0020, 0x007E},    // ASCII
    {0x00A0, 0x00AC},    // Latin-1 (not the soft hyphen)
    {0x00AE, 0x02FF},    // Latin-1, Latin Extended-A and -B, IPA, spacing modifiers
    {0x0370, 0x0482},    // Greek, Cyrillic (not its combining marks)
    {0x048A, 0x052F},    // Cyrillic
    {0x05BE, 0x05BE},    // Hebrew punctuation: maqaf
    {0x05C0, 0x05C0},    // paseq
    {0x05C3, 0x05C3},    // sof pasuq
    {0x05C6, 0x05C6},    // nun hafukha
    {0x05D0, 0x05EA},    // Hebrew letters
    {0x05EF, 0x05F4},    // Hebrew ligatures (as single letters) and punctuation
    {0x1E00, 0x1FFF},    // Latin Extended Additional, Greek Extended
    {0x2010, 0x2026},    // dashes, quotes, bullets, leaders
    {0x2030, 0x205E},    // per mille, primes, guillemets and other punctuation
    {0x2070, 0x20CF},    // superscripts, subscripts, currency signs
    {0x2100, 0x2BFF},    // letterlike signs, number forms, arrows, mathematical and technical
                         // signs, pictures, shapes, symbols, dingbats, Braille
    {0x2C60, 0x2C7F},    // Latin Extended-C
    {0x2E00, 0x2E7F},    // supplemental punctuation
    {0x2E80, 0x2FFF},    // CJK radicals, ideographic description
    {0x3001, 0x3029},    // CJK punctuation (after the ideographic space)
    {0x3030, 0x303F},    // CJK punctuation (after the tone marks)
    {0x3041, 0x3096},    // Hiragana
    {0x309B, 0x30FF},    // (after the combining sound marks) Katakana
    {0x3105, 0x312F},    // Bopomofo
    {0x3131, 0x318E},    // Hangul compatibility letters
    {0x3190, 0x4DBF},    // Kanbun, CJK strokes, enclosed and compatibility signs, Extension A
    {0x4E00, 0x9FFF},    // CJK Unified Ideographs
    {0xA000, 0xA4CF},    // Yi
    {0xAC00, 0xD7A3},    // Hangul syllables
    {0xF900, 0xFAFF},    // CJK compatibility ideographs
    {0xFE10, 0xFE19},    // vertical forms
    {0xFE30, 0xFE6F},    // CJK compatibility forms, small forms
    {0xFF01, 0xFF9F},    // full-width and half-width forms
    {0xFFA1, 0xFFEE},    // half-width Hangul, full-width signs
    {0x20000, 0x3FFFD},  // CJK Unified Ideographs, Extensions B and after
};

// The basic plane's characters of kAlone, a bit each, set when the library is built.
constexpr auto kAloneInBasicPlane = [] {
    std::array<std::uint64_t, 0x10000 / 64> bits{};
    for (const Range& r : kAlone)
        for (char32_t c = r.first; c <= r.last && c < 0x10000; ++c)
            bits[c / 64] |= std::uint64_t(1) << (c % 64);
    return bits;
}();

}  // namespace

bool ShapesAlone(char32_t c) {
    if (c < 0x10000) return (kAloneInBasicPlane[c / 64] >> (c % 64)) & 1;
    const Range& last = std::end(kAlone)[-1];  // the one range past the basic plane
    return c >= last.first && c <= last.last;
}

namespace detail {
namespace {

constexpr std::uint64_t kKnown = std::uint64_t(1) << 63;

std::uint64_t Pack(const AloneGlyphs::Glyph& g) {
    return kKnown | std::uint64_t(g.keepsPlaceLeftToRight) << 62 |
           std::uint64_t(g.keepsPlaceRightToLeft) << 61 | std::uint64_t(g.mirrored) << 60 |
           std::uint64_t(g.kind) << 56 | std::uint64_t(g.font) << 48 |
           std::uint64_t(g.advance) << 32 | g.index;
}

AloneGlyphs::Glyph Unpack(std::uint64_t e) {
    return {.kind = AloneGlyphs::Glyph::Kind((e >> 56) & 3),
            .keepsPlaceLeftToRight = bool((e >> 62) & 1),
            .keepsPlaceRightToLeft = bool((e >> 61) & 1),
            .mirrored = bool((e >> 60) & 1),
            .font = std::uint8_t(e >> 48),
            .advance = std::uint16_t(e >> 32),
            .index = std::uint32_t(e)};
}

// The character at `i` and the UTF-16 units it takes; a lone surrogate is U+FFFD.
std::pair<char32_t, std::size_t> CharacterAt(std::u16string_view text, std::size_t i) {
    const char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000)
        return {0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00), 2};
    if (c >= 0xD800 && c < 0xE000) return {0xFFFD, 1};
    return {c, 1};
}

// Whether the bidirectional algorithm leaves c where it stands in a line of the base direction
// that holds only such characters: in a left-to-right line no right-to-left letter (nor Arabic
// digit); in a right-to-left one nothing that reads left to right (letters, digits), so that
// every sign around takes the line's direction.
bool KeepsItsPlace(char32_t c, bool rightToLeft) {
    const FriBidiCharType type = fribidi_get_bidi_type(FriBidiChar(c));
    if (rightToLeft)
        return type != FRIBIDI_TYPE_LTR && type != FRIBIDI_TYPE_EN && type != FRIBIDI_TYPE_AN;
    return !FRIBIDI_IS_RTL(type) && type != FRIBIDI_TYPE_AN;
}

// The character drawn in c's place in a right-to-left run: its mirror image (a bracket's other
// half), or c. HarfBuzz's own table, which is what shaping mirrors by (its Unicode may be newer
// than FriBidi's, which lacks some mirrored signs).
char32_t MirrorOf(char32_t c) {
    return hb_unicode_mirroring(hb_unicode_funcs_get_default(), hb_codepoint_t(c));
}

// The glyph c is drawn with in a line of the base direction, or nothing where only the shaper
// can say: in a right-to-left line a character with a mirror image (a bracket) is drawn as its
// mirror, from the same font.
std::optional<AloneGlyphs::Glyph> GlyphInLine(const RealizedFont& font, AloneGlyphs& glyphs,
                                              char32_t c, bool rightToLeft) {
    using Kind = AloneGlyphs::Glyph::Kind;
    const AloneGlyphs::Glyph glyph = glyphs.Find(font, c);
    if (glyph.kind == Kind::NotAlone ||
        !(rightToLeft ? glyph.keepsPlaceRightToLeft : glyph.keepsPlaceLeftToRight))
        return std::nullopt;
    if (!rightToLeft || !glyph.mirrored) return glyph;
    const AloneGlyphs::Glyph image = glyphs.Find(font, MirrorOf(c));
    if (glyph.kind != Kind::Glyph || image.kind != Kind::Glyph || image.font != glyph.font)
        return std::nullopt;
    return image;
}

// Whether a line's blanks (the plain and the no-break space) are drawn with their own glyphs. A
// blank has no font of its own in a shaped line: Pango draws it in the font of the text before it
// (at the line's start, after it), which is its own only where the line's glyphs all come from
// one font. A line that has a blank and a glyph from another font (a sign the face lacks, drawn
// from the fallback's) needs the shaper; a box comes from no font.
class BlanksInOneFont {
public:
    void Add(char32_t c, const AloneGlyphs::Glyph& glyph) {
        blank_ = blank_ || c == U' ' || c == 0xA0;
        if (glyph.kind != AloneGlyphs::Glyph::Kind::Glyph) return;
        if (!font_) font_ = glyph.font;
        several_ = several_ || *font_ != glyph.font;
    }
    bool Holds() const { return !(blank_ && several_); }

private:
    bool blank_ = false, several_ = false;
    std::optional<std::uint8_t> font_;
};

// Calls `take(glyph, unit, units)` for each character of the text in order, with the glyph it is
// drawn with in a line of the base direction; false where one needs the shaper, as soon as it is
// met, or at the end where the line's blanks do (what `take` was given is then to be dropped).
template <typename Take>
bool EachAlone(const RealizedFont& font, AloneGlyphs& glyphs, std::u16string_view text,
               bool rightToLeft, Take&& take) {
    BlanksInOneFont blanks;
    for (std::size_t i = 0; i < text.size();) {
        const auto [c, units] = CharacterAt(text, i);
        const auto glyph = GlyphInLine(font, glyphs, c, rightToLeft);
        if (!glyph) return false;
        blanks.Add(c, *glyph);
        take(*glyph, std::uint32_t(i), std::uint32_t(units));
        i += units;
    }
    return blanks.Holds();
}

}  // namespace

AloneGlyphs::~AloneGlyphs() {
    for (auto& block : blocks_)
        delete[] block.load();
    const auto libraries = LockTextLibraries();
    for (std::size_t i = 0; i < fontCount_; ++i)
        cairo_scaled_font_destroy(fonts_[i].load());
}

AloneGlyphs::Glyph AloneGlyphs::Find(const RealizedFont& font, char32_t c) {
    if (c >= kEnd) return {};
    if (const auto* block = blocks_[c / kBlock].load(std::memory_order_acquire)) {
        const std::uint64_t entry = block[c % kBlock].load(std::memory_order_acquire);
        if (entry & kKnown) return Unpack(entry);
    }
    return Ask(font, c);
}

// Shapes c on its own and keeps what it is drawn with. Two threads that ask at once both shape
// it and store the same answer.
AloneGlyphs::Glyph AloneGlyphs::Ask(const RealizedFont& font, char32_t c) {
    Glyph glyph;
    glyph.keepsPlaceLeftToRight = KeepsItsPlace(c, false);
    glyph.keepsPlaceRightToLeft = KeepsItsPlace(c, true);
    glyph.mirrored = MirrorOf(c) != c;
    if (ShapesAlone(c)) {
        std::u16string text;
        if (c < 0x10000) {
            text.push_back(char16_t(c));
        } else {
            text.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
            text.push_back(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
        }
        const auto shaped = ShapeWithPango(font, text, Reading::LeftToRight);
        const auto& found = shaped->glyphs();
        if (found.size() == 1 && found[0].x == 0 && found[0].y == 0 && shaped->width() >= 0 &&
            shaped->width() <= 0xFFFF) {
            glyph.advance = std::uint16_t(shaped->width());
            if (found[0].font == ShapedGlyph::kMissingBox) {
                glyph.kind = Glyph::Kind::MissingBox;
            } else if (const auto index = FontIndex(shaped->fonts()[found[0].font].get())) {
                glyph.kind = Glyph::Kind::Glyph;
                glyph.font = *index;
                glyph.index = std::uint32_t(found[0].index);
            }
        }
    }
    auto& slot = blocks_[c / kBlock];
    auto* block = slot.load(std::memory_order_acquire);
    if (!block) {
        std::lock_guard lock(mutex_);
        block = slot.load(std::memory_order_acquire);
        if (!block) {
            block = new std::atomic<std::uint64_t>[kBlock]();
            slot.store(block, std::memory_order_release);
        }
    }
    block[c % kBlock].store(Pack(glyph), std::memory_order_release);
    return glyph;
}

std::optional<std::uint8_t> AloneGlyphs::FontIndex(cairo_scaled_font_t* font) {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < fontCount_; ++i)
        if (fonts_[i].load(std::memory_order_relaxed) == font) return std::uint8_t(i);
    if (fontCount_ == kMaxFonts) return std::nullopt;
    fonts_[fontCount_].store(cairo_scaled_font_reference(font), std::memory_order_release);
    return std::uint8_t(fontCount_++);
}

std::shared_ptr<const ShapedText> LayOutAlone(const RealizedFont& font, AloneGlyphs& glyphs,
                                              std::u16string_view text, Reading base) {
    const bool rightToLeft = base == Reading::RightToLeft;
    struct Placed {
        AloneGlyphs::Glyph glyph;
        std::uint32_t unit;
        std::uint32_t units;
    };
    std::vector<Placed> characters;
    characters.reserve(text.size());
    int width = 0;
    if (!EachAlone(font, glyphs, text, rightToLeft,
                   [&](const AloneGlyphs::Glyph& glyph, std::uint32_t unit, std::uint32_t units) {
                       characters.push_back({glyph, unit, units});
                       width += glyph.advance;
                   }))
        return nullptr;
    std::vector<int> advances(text.size(), 0), lefts(text.size(), 0);
    std::vector<LineCluster> clusters;  // each character one, in the text's order until the end
    clusters.reserve(characters.size());
    std::vector<ShapedGlyph> shapedGlyphs;
    shapedGlyphs.reserve(characters.size());
    std::vector<ScaledFontRef> fonts;
    std::array<std::int16_t, 256> local;  // a font of `glyphs` to its index in `fonts`
    local.fill(-1);
    int x = rightToLeft ? width : 0;
    for (const Placed& p : characters) {
        const int advance = p.glyph.advance;
        const int left = rightToLeft ? x - advance : x;
        x = rightToLeft ? left : x + advance;
        advances[p.unit] = advance;
        for (std::uint32_t u = 0; u < p.units; ++u)
            lefts[p.unit + u] = left;
        clusters.push_back({left, advance, int(p.unit), int(p.unit + p.units)});
        if (p.glyph.kind == AloneGlyphs::Glyph::Kind::MissingBox) {
            if (advance > 0)
                shapedGlyphs.push_back(
                    {std::uint32_t(advance), float(left), 0, p.unit, ShapedGlyph::kMissingBox});
            continue;
        }
        if (local[p.glyph.font] < 0) {
            local[p.glyph.font] = std::int16_t(fonts.size());
            fonts.emplace_back(glyphs.font(p.glyph.font));
        }
        shapedGlyphs.push_back(
            {p.glyph.index, float(left), 0, p.unit, std::uint16_t(local[p.glyph.font])});
    }
    if (rightToLeft) {
        std::reverse(shapedGlyphs.begin(), shapedGlyphs.end());
        std::reverse(clusters.begin(), clusters.end());
    }
    return std::make_shared<const ShapedText>(width, font.metrics.tmAscent, std::move(advances),
                                              std::move(lefts), std::move(clusters),
                                              std::move(shapedGlyphs), std::move(fonts));
}

std::optional<int> MeasureAlone(const RealizedFont& font, AloneGlyphs& glyphs,
                                std::u16string_view text, Reading base) {
    int width = 0;
    if (!EachAlone(font, glyphs, text, base == Reading::RightToLeft,
                   [&](const AloneGlyphs::Glyph& glyph, std::uint32_t, std::uint32_t) {
                       width += glyph.advance;
                   }))
        return std::nullopt;
    return width;
}

bool AdvancesAlone(const RealizedFont& font, AloneGlyphs& glyphs, std::u16string_view text,
                   Reading base, std::span<int> advances) {
    if (advances.size() < text.size()) return false;
    std::fill(advances.begin(), advances.end(), 0);
    return EachAlone(font, glyphs, text, base == Reading::RightToLeft,
                     [&](const AloneGlyphs::Glyph& glyph, std::uint32_t unit, std::uint32_t) {
                         advances[unit] = glyph.advance;
                     });
}

}  // namespace detail
}  // namespace vl::gdi
