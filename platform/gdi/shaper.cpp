#include "platform/gdi/shaper.h"

#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <cstdint>
#include <mutex>
#include <utility>

namespace vl::gdi::detail {

GlyphRun::GlyphRun(GlyphRun&& other) noexcept
    : font(std::exchange(other.font, nullptr)), glyphs(std::move(other.glyphs)) {}

GlyphRun::~GlyphRun() {
    if (font) cairo_scaled_font_destroy(font);
}

namespace {

// Runs `use` with the shaper's context, one caller at a time (Pango's objects are not shared
// between threads).
template <typename Use>
auto WithShaper(Use&& use) {
    static std::mutex mutex;
    static PangoContext* context = nullptr;  // made when first used, kept for the process's life
    std::lock_guard lock(mutex);
    if (!context) {
        PangoFontMap* map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
        pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), FontConfig());
        context = pango_font_map_create_context(map);
        g_object_unref(map);  // the context keeps it
        pango_cairo_context_set_font_options(context, FontOptions());
        pango_context_set_round_glyph_positions(context, TRUE);
    }
    return use(context);
}

}  // namespace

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

// The text as UTF-8 for the shaper, and for each of its bytes the UTF-16 unit it came from (a
// lone surrogate is a replacement character, as the text's conversion gives it).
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
        }
        char encoded[4];
        const int length = g_unichar_to_utf8(gunichar(c), encoded);
        out.bytes.append(encoded, std::size_t(length));
        out.unitOf.insert(out.unitOf.end(), std::size_t(length), std::uint32_t(unit));
    }
    return out;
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

}  // namespace

int LayOut(const RealizedFont& font, std::u16string_view text, Reading base, double x,
           double baselineY, LineGlyphs* glyphs, std::vector<int>* advances) {
    if (glyphs) *glyphs = {};
    if (advances) advances->assign(text.size(), 0);
    if (text.empty()) return 0;
    const Utf8Text utf8 = ToShaperText(text);
    std::vector<int> units(advances ? text.size() : 0, 0);  // Pango units per UTF-16 unit
    int cursor = 0;                                         // Pango units from x
    WithShaper([&](PangoContext* context) {
        pango_context_set_base_dir(
            context, base == Reading::RightToLeft ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR);
        PangoLayout* layout = pango_layout_new(context);
        pango_layout_set_auto_dir(layout, FALSE);
        pango_layout_set_single_paragraph_mode(layout, TRUE);
        PangoFontDescription* description = DescriptionOf(font);
        pango_layout_set_font_description(layout, description);
        pango_font_description_free(description);
        PangoAttrList* attributes = pango_attr_list_new();
        pango_attr_list_insert(attributes, pango_attr_font_features_new("kern 0"));
        pango_layout_set_attributes(layout, attributes);
        pango_attr_list_unref(attributes);
        pango_layout_set_text(layout, utf8.bytes.data(), int(utf8.bytes.size()));

        for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next) {
            const auto* line = static_cast<const PangoLayoutLine*>(l->data);
            for (GSList* r = line->runs; r; r = r->next) {
                const auto* run = static_cast<const PangoGlyphItem*>(r->data);
                const PangoGlyphString* string = run->glyphs;
                GlyphRun out;
                if (glyphs && run->item->analysis.font) {
                    out.font = cairo_scaled_font_reference(pango_cairo_font_get_scaled_font(
                        PANGO_CAIRO_FONT(run->item->analysis.font)));
                }
                for (int i = 0; i < string->num_glyphs; ++i) {
                    const PangoGlyphInfo& glyph = string->glyphs[i];
                    int width = glyph.geometry.width;
                    if (glyph.glyph == PANGO_GLYPH_EMPTY ||
                        glyph.glyph == PANGO_GLYPH_INVALID_INPUT) {
                        // nothing to draw
                    } else if (glyph.glyph & PANGO_GLYPH_UNKNOWN_FLAG) {
                        const char32_t c = glyph.glyph & ~PANGO_GLYPH_UNKNOWN_FLAG;
                        width = IsDefaultIgnorable(c) ? 0 : font.missingAdvance * PANGO_SCALE;
                        if (glyphs && width > 0)
                            glyphs->missing.push_back(
                                {x + double(cursor) / PANGO_SCALE, font.missingAdvance});
                    } else if (glyphs && out.font) {
                        out.glyphs.push_back(
                            {glyph.glyph,
                             x + double(cursor + glyph.geometry.x_offset) / PANGO_SCALE,
                             baselineY + double(glyph.geometry.y_offset) / PANGO_SCALE});
                    }
                    if (advances) {
                        const std::size_t byte =
                            std::size_t(run->item->offset + string->log_clusters[i]);
                        if (byte < utf8.unitOf.size()) units[utf8.unitOf[byte]] += width;
                    }
                    cursor += width;
                }
                if (glyphs && !out.glyphs.empty()) glyphs->runs.push_back(std::move(out));
            }
        }
        g_object_unref(layout);
    });
    if (advances) {
        for (std::size_t i = 0; i < units.size(); ++i)
            (*advances)[i] = PANGO_PIXELS(units[i]);
    }
    return PANGO_PIXELS(cursor);
}

}  // namespace vl::gdi::detail
