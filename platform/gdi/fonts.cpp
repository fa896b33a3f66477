#include "platform/gdi/fonts.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fcfreetype.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <tuple>
#include <utility>

#include "platform/base/text.h"
#include "platform/gdi/font_cache.h"

namespace vl::gdi {

namespace {

// Faces the system names, and the faces of the platform's core set whose metric-compatible
// stand-ins Debian ships. "MS Sans Serif", the forms' dialog face, is drawn like "Arial", the
// nearest face with stand-in metrics; "Marlett" (a symbol face, used only for a size grip that no
// mode shows) has no counterpart and takes the default family.
constexpr FaceSubstitute kSubstitutes[] = {
    {u"MS Sans Serif", "Liberation Sans"}, {u"Microsoft Sans Serif", "Liberation Sans"},
    {u"Arial", "Liberation Sans"},         {u"Times New Roman", "Liberation Serif"},
    {u"Courier New", "Liberation Mono"},   {u"Marlett", kDefaultFamily},
};

constexpr int kDefaultEmHeight = 11;  // 8 points at 96 pixels per inch
// Heights beyond this are cut to it: nothing on a screen needs larger text, and FreeType and
// cairo stay well inside their number ranges.
constexpr int kMaxHeight = 4096;
constexpr std::size_t kMaxCachedFonts = 256;

// One font file chosen for a family and style, and what cairo synthesises on top of it.
struct FaceChoice {
    std::string file;
    int index = 0;
    bool emboldened = false;
    bool slanted = false;
    auto Key() const { return std::tie(file, index, emboldened, slanted); }
    friend bool operator<(const FaceChoice& a, const FaceChoice& b) { return a.Key() < b.Key(); }
};

// The face's design metrics in font units.
struct DesignMetrics {
    double unitsPerEm = 2048;
    double winAscent = 0, winDescent = 0;
    double hheaAscent = 0, hheaDescent = 0, lineGap = 0;
    double averageWidth = 0, maxAdvance = 0;
    double underlinePosition = 0, underlineThickness = 0;
};

struct LoadedFace {
    cairo_font_face_t* face = nullptr;  // owned by the cache for the process's life
    DesignMetrics design;
};

cairo_font_options_t* RenderingOptions() {
    static cairo_font_options_t* options = [] {
        cairo_font_options_t* o = cairo_font_options_create();
        cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_SLIGHT);
        cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_ON);
        cairo_font_options_set_subpixel_order(o, CAIRO_SUBPIXEL_ORDER_DEFAULT);
        return o;
    }();
    return options;
}

cairo_scaled_font_t* ScaledFont(cairo_font_face_t* face, double emHeight) {
    cairo_matrix_t fontMatrix, identity;
    cairo_matrix_init_scale(&fontMatrix, emHeight, emHeight);
    cairo_matrix_init_identity(&identity);
    cairo_scaled_font_t* scaled =
        cairo_scaled_font_create(face, &fontMatrix, &identity, RenderingOptions());
    if (cairo_scaled_font_status(scaled) != CAIRO_STATUS_SUCCESS) {
        cairo_scaled_font_destroy(scaled);
        throw std::bad_alloc();
    }
    return scaled;
}

// The face's design metrics.
DesignMetrics ReadDesignMetrics(cairo_font_face_t* face) {
    DesignMetrics m;
    cairo_scaled_font_t* probe = ScaledFont(face, 64);
    FT_Face ft = cairo_ft_scaled_font_lock_face(probe);
    if (ft) {
        m.unitsPerEm = ft->units_per_EM ? ft->units_per_EM : 2048;
        m.hheaAscent = ft->ascender;
        m.hheaDescent = -ft->descender;
        m.lineGap = std::max(0, ft->height - (ft->ascender - ft->descender));
        m.maxAdvance = ft->max_advance_width;
        m.underlinePosition = ft->underline_position;
        m.underlineThickness = ft->underline_thickness;
        m.winAscent = m.hheaAscent;
        m.winDescent = m.hheaDescent;
        if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
            os2 && os2->version != 0xFFFF) {
            m.winAscent = os2->usWinAscent;
            m.winDescent = os2->usWinDescent;
            m.averageWidth = os2->xAvgCharWidth;
        }
        if (const auto* hhea =
                static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(ft, FT_SFNT_HHEA))) {
            m.lineGap = hhea->Line_Gap;
            m.maxAdvance = hhea->advance_Width_Max;
        }
        cairo_ft_scaled_font_unlock_face(probe);
    }
    cairo_scaled_font_destroy(probe);
    if (m.winAscent + m.winDescent <= 0) m.winAscent = m.unitsPerEm;
    return m;
}

// Fontconfig weights of the OpenType weights 600 (semi-bold) and 400 (regular).
bool IsBoldWeight(int fcWeight) {
    return fcWeight >= FC_WEIGHT_DEMIBOLD;
}

std::string LowerAscii(std::string_view s) {
    std::string lower(s);
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// The installed files of one family, the best for the style first. Files are compared by a
// score (normal width, then the wanted weight and slant) and then by path, so that the choice
// does not depend on the order in which fontconfig lists them.
std::optional<FaceChoice> ChooseFile(FcConfig* config, const std::string& family, bool bold,
                                     bool italic) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcObjectSet* objects =
        FcObjectSetBuild(FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, FC_WIDTH, FC_FAMILY, nullptr);
    FcFontSet* fonts = FcFontList(config, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    if (!fonts) return std::nullopt;

    const int wantedWeight = bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR;
    std::optional<std::tuple<int, std::string, int, int, int>> best;  // score, file, index, w, s
    for (int i = 0; i < fonts->nfont; ++i) {
        FcPattern* font = fonts->fonts[i];
        FcChar8* file = nullptr;
        FcChar8* firstFamily = nullptr;
        int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN, width = FC_WIDTH_NORMAL;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(font, FC_SLANT, 0, &slant);
        FcPatternGetInteger(font, FC_WIDTH, 0, &width);
        FcPatternGetString(font, FC_FAMILY, 0, &firstFamily);
        // A file whose first family name is another one (a condensed cut that also answers to
        // the family) counts only when nothing better is there.
        const bool ownFamily =
            firstFamily &&
            LowerAscii(reinterpret_cast<const char*>(firstFamily)) == LowerAscii(family);
        const bool slanted = slant != FC_SLANT_ROMAN;
        const int score = (ownFamily ? 0 : 100000) + std::abs(width - FC_WIDTH_NORMAL) * 1000 +
                          (slanted != italic ? 500 : 0) + std::abs(weight - wantedWeight);
        std::tuple<int, std::string, int, int, int> candidate{
            score, reinterpret_cast<const char*>(file), index, weight, slant};
        if (!best || candidate < *best) best = candidate;
    }
    FcFontSetDestroy(fonts);
    if (!best) return std::nullopt;
    const auto& [score, file, index, weight, slant] = *best;
    return FaceChoice{file, index, bold && !IsBoldWeight(weight),
                      italic && slant == FC_SLANT_ROMAN};
}

// The fonts the system knows: the packages' folder, read through the caches that the packages
// keep up to date, with none of the machine's or the user's matching rules; or, where
// FONTCONFIG_FILE names a configuration, that one alone (the tests name one with fonts of their
// own, so that nothing else installed on the machine takes part).
FcConfig* PackagedFonts() {
    static constexpr char kConfig[] =
        "<?xml version=\"1.0\"?><fontconfig><dir>/usr/share/fonts</dir>"
        "<cachedir>/var/cache/fontconfig</cachedir></fontconfig>";
    FcConfig* config = FcConfigCreate();
    const char* file = std::getenv("FONTCONFIG_FILE");
    if (file && *file)
        FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(file), FcTrue);
    else
        FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kConfig), FcTrue);
    FcConfigBuildFonts(config);
    return config;
}

// The advance of the face's missing glyph (glyph 0, .notdef) at its size, in whole pixels; half
// an em when the face gives it none.
int MissingGlyphAdvance(cairo_scaled_font_t* scaled, double em) {
    cairo_glyph_t notdef{0, 0, 0};
    cairo_text_extents_t extents;
    cairo_scaled_font_glyph_extents(scaled, &notdef, 1, &extents);
    const int advance = int(std::lround(extents.x_advance));
    return advance > 0 ? advance : std::max(1, int(std::lround(em / 2)));
}

// The advance of UTF-8 text drawn in one scaled font, whole pixels; with `glyphs`, its glyphs
// from (x, baselineY) too.
int AdvanceOf(cairo_scaled_font_t* scaled, std::string_view utf8, double x = 0,
              double baselineY = 0, std::vector<cairo_glyph_t>* glyphs = nullptr) {
    cairo_glyph_t* list = nullptr;
    int count = 0;
    if (cairo_scaled_font_text_to_glyphs(scaled, x, baselineY, utf8.data(), int(utf8.size()), &list,
                                         &count, nullptr, nullptr,
                                         nullptr) != CAIRO_STATUS_SUCCESS) {
        return 0;
    }
    cairo_text_extents_t extents;
    cairo_scaled_font_glyph_extents(scaled, list, count, &extents);
    if (glyphs) glyphs->assign(list, list + count);
    cairo_glyph_free(list);
    return int(std::lround(extents.x_advance));
}

int Scaled(double units, double em, const DesignMetrics& m) {
    return int(std::lround(units * em / m.unitsPerEm));
}

class FontCache {
public:
    static FontCache& Instance() {
        static auto* cache = new FontCache();  // lives as long as the process: cairo faces do
        return *cache;
    }

    std::string FamilyFor(std::u16string_view face) {
        std::lock_guard lock(mutex_);
        return FamilyLocked(face);
    }

    std::shared_ptr<const detail::RealizedFont> Realize(const Font& font) {
        std::lock_guard lock(mutex_);
        const bool bold = font.weight >= 600;
        const int height = std::clamp(font.height, -kMaxHeight, kMaxHeight);
        const auto key = std::make_tuple(text::Lower(font.face), height, bold, font.italic,
                                         font.underline, font.weight);
        if (auto found = fonts_.find(key); found != fonts_.end()) return found->second;

        const LoadedFace& loaded = FaceLocked(FamilyLocked(font.face), bold, font.italic);
        const DesignMetrics& m = loaded.design;
        const double cell = m.winAscent + m.winDescent;
        const double em = height < 0   ? -height
                          : height > 0 ? height * m.unitsPerEm / cell
                                       : kDefaultEmHeight;

        auto realized = std::make_shared<detail::RealizedFont>();
        realized->scaled = ScaledFont(loaded.face, em);
        TEXTMETRIC& tm = realized->metrics;
        tm.tmAscent = Scaled(m.winAscent, em, m);
        tm.tmDescent = height > 0 ? height - tm.tmAscent : Scaled(m.winDescent, em, m);
        tm.tmHeight = tm.tmAscent + tm.tmDescent;
        tm.tmInternalLeading = std::max(0, tm.tmHeight - int(std::lround(em)));
        tm.tmExternalLeading =
            std::max(0, Scaled(m.lineGap - (cell - (m.hheaAscent + m.hheaDescent)), em, m));
        tm.tmAveCharWidth = Scaled(m.averageWidth, em, m);
        tm.tmMaxCharWidth = Scaled(m.maxAdvance, em, m);
        tm.tmWeight = font.weight;
        tm.tmItalic = font.italic;
        tm.tmUnderlined = font.underline;
        realized->underlineThickness = std::max(1, Scaled(m.underlineThickness, em, m));
        realized->underlineOffset = std::max(1, Scaled(-m.underlinePosition, em, m));
        realized->family = FamilyLocked(font.face);
        realized->bold = bold;
        realized->italic = font.italic;
        realized->em = em;
        realized->missingAdvance = MissingGlyphAdvance(realized->scaled, em);
        if (tm.tmAveCharWidth == 0) {
            tm.tmAveCharWidth = AdvanceOf(realized->scaled, "x");
        }

        if (fonts_.size() >= kMaxCachedFonts) fonts_.clear();
        fonts_.emplace(key, realized);
        return realized;
    }

    // Runs `use` with the shaper's context, one caller at a time (Pango's objects are not shared
    // between threads).
    template <typename Use>
    auto WithShaper(Use&& use) {
        std::lock_guard lock(shaperMutex_);
        if (!context_) {
            PangoFontMap* map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
            pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config_);
            context_ = pango_font_map_create_context(map);
            g_object_unref(map);  // the context keeps it
            pango_cairo_context_set_font_options(context_, RenderingOptions());
            pango_context_set_round_glyph_positions(context_, TRUE);
        }
        return use(context_);
    }

private:
    FontCache() : config_(PackagedFonts()) {}

    bool FamilyInstalled(const std::string& family) {
        return ChooseFile(config_, family, false, false).has_value();
    }

    std::string FamilyLocked(std::u16string_view face) {
        const std::u16string lower = text::Lower(face);
        if (auto found = families_.find(lower); found != families_.end()) return found->second;
        std::string family;
        for (const FaceSubstitute& s : kSubstitutes) {
            if (text::EqualsNoCase(face, s.face)) family = s.family;
        }
        if (family.empty() && !face.empty() && FamilyInstalled(text::ToUtf8(face))) {
            family = text::ToUtf8(face);
        }
        if (family.empty() || !FamilyInstalled(family)) family = kDefaultFamily;
        families_.emplace(lower, family);
        return family;
    }

    const LoadedFace& FaceLocked(const std::string& family, bool bold, bool italic) {
        const auto styleKey = std::make_tuple(family, bold, italic);
        if (auto found = styles_.find(styleKey); found != styles_.end())
            return faces_.at(found->second);

        std::optional<FaceChoice> choice = ChooseFile(config_, family, bold, italic);
        if (!choice) choice = LastResortFile(bold, italic);
        const LoadedFace& loaded = FaceOfChoiceLocked(*choice);
        styles_.emplace(styleKey, *choice);
        return loaded;
    }

    const LoadedFace& FaceOfChoiceLocked(const FaceChoice& choice) {
        if (auto found = faces_.find(choice); found != faces_.end()) return found->second;
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(choice.file.c_str()));
        FcPatternAddInteger(pattern, FC_INDEX, choice.index);
        cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(pattern);
        FcPatternDestroy(pattern);
        unsigned int synthesis = 0;
        if (choice.emboldened) synthesis |= CAIRO_FT_SYNTHESIZE_BOLD;
        if (choice.slanted) synthesis |= CAIRO_FT_SYNTHESIZE_OBLIQUE;
        cairo_ft_font_face_set_synthesize(face, synthesis);
        LoadedFace loaded{face, {}};
        loaded.design = ReadDesignMetrics(face);
        return faces_.emplace(choice, loaded).first->second;
    }

    // Without the default family: the font fontconfig finds closest to a plain sans-serif one.
    FaceChoice LastResortFile(bool bold, bool italic) {
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
        FcDefaultSubstitute(pattern);
        FcResult result;
        FcPattern* match = FcFontMatch(config_, pattern, &result);
        FcPatternDestroy(pattern);
        FaceChoice choice{"", 0, bold, italic};
        FcChar8* file = nullptr;
        if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            choice.file = reinterpret_cast<const char*>(file);
            FcPatternGetInteger(match, FC_INDEX, 0, &choice.index);
        }
        if (match) FcPatternDestroy(match);
        return choice;
    }

    FcConfig* config_;  // kept for the process's life, like the faces
    std::mutex mutex_;
    std::map<std::u16string, std::string> families_;
    std::map<std::tuple<std::string, bool, bool>, FaceChoice> styles_;
    std::map<FaceChoice, LoadedFace> faces_;
    std::map<std::tuple<std::u16string, int, bool, bool, bool, int>,
             std::shared_ptr<const detail::RealizedFont>>
        fonts_;
    std::mutex shaperMutex_;
    PangoContext* context_ = nullptr;  // made when first used, kept for the process's life
};

}  // namespace

namespace detail {

RealizedFont::~RealizedFont() {
    if (scaled) cairo_scaled_font_destroy(scaled);
}

GlyphRun::GlyphRun(GlyphRun&& other) noexcept
    : font(std::exchange(other.font, nullptr)), glyphs(std::move(other.glyphs)) {}

GlyphRun::~GlyphRun() {
    if (font) cairo_scaled_font_destroy(font);
}

std::shared_ptr<const RealizedFont> Realize(const Font& font) {
    return FontCache::Instance().Realize(font);
}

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

}  // namespace

int LayOut(const RealizedFont& font, std::u16string_view text, Reading base, double x,
           double baselineY, LineGlyphs* glyphs, std::vector<int>* advances,
           std::vector<LineCluster>* clusters) {
    if (glyphs) *glyphs = {};
    if (advances) advances->assign(text.size(), 0);
    if (clusters) clusters->clear();
    if (text.empty()) return 0;
    const Utf8Text utf8 = ToShaperText(text);
    std::vector<int> units(advances ? text.size() : 0, 0);  // Pango units per UTF-16 unit
    int cursor = 0;                                         // Pango units from x
    FontCache::Instance().WithShaper([&](PangoContext* context) {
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
                    if (advances || clusters) {
                        const std::size_t byte =
                            std::size_t(run->item->offset + string->log_clusters[i]);
                        const int unit =
                            byte < utf8.unitOf.size() ? int(utf8.unitOf[byte]) : int(text.size());
                        if (advances && unit < int(text.size())) units[std::size_t(unit)] += width;
                        // Glyphs of one cluster share its first byte; a run starts a cluster.
                        if (clusters &&
                            (i == 0 || string->log_clusters[i] != string->log_clusters[i - 1]))
                            clusters->push_back({.left = cursor, .first = unit});
                        if (clusters) clusters->back().width += width;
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
    if (clusters) ToWholePixels(*clusters, int(text.size()));
    return PANGO_PIXELS(cursor);
}

}  // namespace detail

std::span<const FaceSubstitute> FaceSubstitutes() {
    return kSubstitutes;
}

std::string FamilyFor(std::u16string_view face) {
    return FontCache::Instance().FamilyFor(face);
}

TEXTMETRIC GetTextMetrics(const Font& font) {
    return detail::Realize(font)->metrics;
}

SIZE GetTextExtentPoint(const Font& font, std::u16string_view text) {
    const auto realized = detail::Realize(font);
    return {detail::LayOut(*realized, text, Reading::LeftToRight, 0, 0, nullptr),
            realized->metrics.tmHeight};
}

std::vector<int> ClusterAdvances(const Font& font, std::u16string_view text, Reading base) {
    std::vector<int> advances;
    detail::LayOut(*detail::Realize(font), text, base, 0, 0, nullptr, &advances);
    return advances;
}

SIZE GetTextBlockExtent(const Font& font, std::u16string_view text) {
    const auto realized = detail::Realize(font);
    int widest = 0;
    int lines = 1;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != u'\r' && text[i] != u'\n') continue;
        widest = std::max(widest, detail::LayOut(*realized, text.substr(start, i - start),
                                                 Reading::LeftToRight, 0, 0, nullptr));
        if (i == text.size()) break;
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        ++lines;
        start = i + 1;
    }
    return {widest, lines * realized->metrics.tmHeight};
}

}  // namespace vl::gdi
