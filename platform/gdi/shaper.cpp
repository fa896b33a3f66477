#include "platform/gdi/shaper.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "platform/gdi/font_cache.h"
#include "platform/gdi/shape_cache.h"
#include "platform/gdi/text_libraries.h"

namespace vl::gdi {
namespace detail {
namespace {

// Characters that mark, join or steer text without a shape of their own (Unicode's
// Default_Ignorable_Code_Point): where no font has one, it shows nothing.
bool IsDefaultIgnorable(char32_t c) {
    constexpr std::pair<char32_t, char32_t> kRanges[] = {
        {0x00AD, 0x00AD},   {0x034F, 0x034F}, {0x061C, 0x061C},   {0x115F, 0x1160},
        {0x17B4, 0x17B5},   {0x180B, 0x180F}, {0x200B, 0x200F},   {0x202A, 0x202E},
        {0x2060, 0x206F},   {0x3164, 0x3164}, {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},
        {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFF8}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
        {0xE0000, 0xE0FFF},
    };
    for (const auto& [first, last] : kRanges)
        if (c >= first && c <= last) return true;
    return false;
}

// What the shaper is given for a NUL. Pango ends its text at a NUL byte, so a NUL would cut off
// the rest of the line; U+0001 is a control character like it in every property that itemising,
// ordering and shaping read (general category Cc, bidirectional class BN), and no font draws it,
// so it is measured and drawn as every other control character is: a box.
constexpr char32_t kNulStandIn = 0x0001;

// The text as UTF-8 for the shaper, and for each of its bytes the UTF-16 unit it came from (a
// lone surrogate is a replacement character, as the text's conversion gives it; a NUL is
// kNulStandIn).
struct Utf8Text {
    std::string bytes;
    std::vector<std::uint32_t> unitOf;
};

Utf8Text ToShaperText(std::u16string_view text) {
    Utf8Text out;
    out.bytes.reserve(text.size() * 3);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        const std::size_t unit = i;
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        } else if (c == 0) {
            c = kNulStandIn;
        }
        char encoded[4];
        const int length = g_unichar_to_utf8(gunichar(c), encoded);
        out.bytes.append(encoded, std::size_t(length));
        out.unitOf.insert(out.unitOf.end(), std::size_t(length), std::uint32_t(unit));
    }
    return out;
}

// Clusters gathered in Pango units, left edge and width, each knowing only its first unit: in
// whole pixels, each ending where the next in the text's order starts (the last at `size`).
void ToWholePixels(std::vector<LineCluster>& clusters, int size) {
    std::vector<int> starts;
    starts.reserve(clusters.size());
    for (LineCluster& c : clusters) {
        const int right = PANGO_PIXELS(c.left + c.width);
        c.left = PANGO_PIXELS(c.left);
        c.width = right - c.left;
        starts.push_back(c.first);
    }
    std::sort(starts.begin(), starts.end());
    for (LineCluster& c : clusters) {
        const auto next = std::upper_bound(starts.begin(), starts.end(), c.first);
        c.end = next == starts.end() ? size : *next;
    }
}

PangoFontDescription* DescriptionOf(const RealizedFont& font) {
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, font.family.c_str());
    pango_font_description_set_weight(description,
                                      font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(description,
                                     font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_font_description_set_absolute_size(description, font.em * PANGO_SCALE);
    return description;
}

// A font's index among `fonts`, added when it is not there yet.
std::uint16_t IndexOf(std::vector<ScaledFontRef>& fonts, cairo_scaled_font_t* font) {
    for (std::size_t i = 0; i < fonts.size(); ++i)
        if (fonts[i].get() == font) return std::uint16_t(i);
    fonts.emplace_back(font);
    return std::uint16_t(fonts.size() - 1);
}

}  // namespace

ScaledFontRef::~ScaledFontRef() {
    if (!font_) return;  // moved from
    const auto libraries = LockTextLibraries();
    cairo_scaled_font_destroy(font_);
}

std::shared_ptr<const ShapedText> ShapeWithPango(const RealizedFont& font, std::u16string_view text,
                                                 Reading base) {
    const int ascent = font.metrics.tmAscent;
    if (text.empty())
        return std::make_shared<const ShapedText>(
            0, ascent, std::vector<int>(), std::vector<int>(), std::vector<LineCluster>(),
            std::vector<ShapedGlyph>(), std::vector<ScaledFontRef>());
    const Utf8Text utf8 = ToShaperText(text);
    std::vector<int> units(text.size(), 0);         // Pango units per UTF-16 unit
    std::vector<int> clusterLeft(text.size(), -1);  // Pango units from the left, per cluster
    std::vector<LineCluster> clusters;              // left to right, in Pango units until the end
    std::vector<ShapedGlyph> glyphs;
    std::vector<ScaledFontRef> fonts;
    int cursor = 0;  // Pango units from the left
    // What the result holds is made above: none of it goes while the lock is held.
    const auto libraries = LockTextLibraries();
    PangoContext* context = libraries.context();
    pango_context_set_base_dir(
        context, base == Reading::RightToLeft ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR);
    PangoLayout* layout = pango_layout_new(context);
    pango_layout_set_auto_dir(layout, FALSE);
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    PangoFontDescription* description = DescriptionOf(font);
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    // No kerning and no standard ligatures, as the platform's text output draws letters: letter
    // by letter (so DejaVu's "fi" is two glyphs, as the quick way draws it). The ligatures joined
    // scripts need (Arabic's lam-alef) are required ones, which stay.
    PangoAttrList* attributes = pango_attr_list_new();
    pango_attr_list_insert(attributes, pango_attr_font_features_new("kern 0, liga 0"));
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);
    pango_layout_set_text(layout, utf8.bytes.data(), int(utf8.bytes.size()));

    for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next) {
        const auto* line = static_cast<const PangoLayoutLine*>(l->data);
        for (GSList* r = line->runs; r; r = r->next) {
            const auto* run = static_cast<const PangoGlyphItem*>(r->data);
            const PangoGlyphString* string = run->glyphs;
            std::optional<std::uint16_t> runFont;
            if (run->item->analysis.font) {
                runFont = IndexOf(fonts, pango_cairo_font_get_scaled_font(
                                             PANGO_CAIRO_FONT(run->item->analysis.font)));
            }
            for (int i = 0; i < string->num_glyphs; ++i) {
                const PangoGlyphInfo& glyph = string->glyphs[i];
                const std::size_t byte = std::size_t(run->item->offset + string->log_clusters[i]);
                const std::uint32_t unit = byte < utf8.unitOf.size() ? utf8.unitOf[byte] : 0;
                if (clusterLeft[unit] < 0) clusterLeft[unit] = cursor;
                int width = glyph.geometry.width;
                if (glyph.glyph == PANGO_GLYPH_EMPTY || glyph.glyph == PANGO_GLYPH_INVALID_INPUT) {
                    // nothing to draw
                } else if (glyph.glyph & PANGO_GLYPH_UNKNOWN_FLAG) {
                    const char32_t c = glyph.glyph & ~PANGO_GLYPH_UNKNOWN_FLAG;
                    width = IsDefaultIgnorable(c) ? 0 : font.missingAdvance * PANGO_SCALE;
                    if (width > 0)
                        glyphs.push_back({std::uint32_t(font.missingAdvance),
                                          float(double(cursor) / PANGO_SCALE), 0, unit,
                                          ShapedGlyph::kMissingBox});
                } else if (runFont) {
                    glyphs.push_back(
                        {glyph.glyph, float(double(cursor + glyph.geometry.x_offset) / PANGO_SCALE),
                         float(double(glyph.geometry.y_offset) / PANGO_SCALE), unit, *runFont});
                }
                // Glyphs of one cluster share its first byte; a run starts a cluster.
                if (i == 0 || string->log_clusters[i] != string->log_clusters[i - 1])
                    clusters.push_back({.left = cursor, .first = int(unit)});
                clusters.back().width += width;
                units[unit] += width;
                cursor += width;
            }
        }
    }
    g_object_unref(layout);

    std::vector<int> advances(text.size(), 0), lefts(text.size(), 0);
    for (std::size_t i = 0; i < text.size(); ++i) {
        advances[i] = PANGO_PIXELS(units[i]);
        // The units after a cluster's first share its box.
        lefts[i] = clusterLeft[i] >= 0 ? PANGO_PIXELS(clusterLeft[i]) : i > 0 ? lefts[i - 1] : 0;
    }
    ToWholePixels(clusters, int(text.size()));
    return std::make_shared<const ShapedText>(PANGO_PIXELS(cursor), ascent, std::move(advances),
                                              std::move(lefts), std::move(clusters),
                                              std::move(glyphs), std::move(fonts));
}

std::shared_ptr<const ShapedText> Shape(const RealizedFont& font, std::u16string_view text,
                                        Reading base) {
    ShapeCache& cache = *font.shapes;
    if (auto alone = LayOutAlone(font, cache.alone, text, base)) return alone;
    const bool kept = text.size() <= ShapedTexts::kMaxUnits;
    if (kept) {
        if (auto found = cache.shaped.Find(text, base)) return found;
    }
    auto shaped = ShapeWithPango(font, text, base);
    if (kept) cache.shaped.Keep(text, base, shaped);
    return shaped;
}

int Measure(const RealizedFont& font, std::u16string_view text, Reading base) {
    if (const auto width = MeasureAlone(font, font.shapes->alone, text, base)) return *width;
    return Shape(font, text, base)->width();
}

void Advances(const RealizedFont& font, std::u16string_view text, Reading base,
              std::span<int> advances) {
    if (AdvancesAlone(font, font.shapes->alone, text, base, advances)) return;
    const auto shaped = Shape(font, text, base);
    std::copy_n(shaped->advances().begin(), std::min(advances.size(), shaped->size()),
                advances.begin());
}

}  // namespace detail

std::shared_ptr<const ShapedText> Shape(const Font& font, std::u16string_view text, Reading base) {
    return detail::Shape(*detail::Realize(font), text, base);
}

ShapingFont::ShapingFont(const Font& font) : font_(detail::Realize(font)) {}

std::shared_ptr<const ShapedText> ShapingFont::Shape(std::u16string_view text, Reading base) const {
    return detail::Shape(*font_, text, base);
}

void ShapingFont::ClusterAdvances(std::u16string_view text, Reading base,
                                  std::span<int> advances) const {
    detail::Advances(*font_, text, base, advances);
}

}  // namespace vl::gdi
