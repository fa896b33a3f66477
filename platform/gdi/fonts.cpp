#include "platform/gdi/fonts.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fcfreetype.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <tuple>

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
    detail::Coverage coverage;  // the characters it has
};

// One font of a style's fallback order: the file, and the characters it has.
struct FallbackCandidate {
    FaceChoice choice;
    detail::Coverage coverage;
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

// The face's design metrics, and the characters it has.
DesignMetrics ReadDesignMetrics(cairo_font_face_t* face, detail::Coverage* coverage) {
    DesignMetrics m;
    cairo_scaled_font_t* probe = ScaledFont(face, 64);
    FT_Face ft = cairo_ft_scaled_font_lock_face(probe);
    if (FcCharSet* characters = ft ? FcFreeTypeCharSet(ft, nullptr) : nullptr) {
        *coverage = detail::Coverage(characters);
        FcCharSetDestroy(characters);
    }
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
        realized->coverage = &loaded.coverage;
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

    // The face that draws `c` for a font of this family and style that lacks it: the first of
    // the style's fallback order that has it, or null when no installed font has it.
    cairo_font_face_t* FallbackFace(const std::string& family, bool bold, bool italic, char32_t c) {
        std::lock_guard lock(mutex_);
        const auto key = std::make_tuple(family, bold, italic, c);
        if (auto found = fallbackFor_.find(key); found != fallbackFor_.end()) return found->second;
        fallbackSearches_.fetch_add(1, std::memory_order_relaxed);
        cairo_font_face_t* face = nullptr;
        for (const FallbackCandidate& candidate : FallbackOrderLocked(family, bold, italic)) {
            if (candidate.coverage.Has(c)) {
                face = FaceOfChoiceLocked(candidate.choice).face;
                break;
            }
        }
        if (fallbackFor_.size() >= detail::kMaxFallbackEntries) fallbackFor_.clear();
        fallbackFor_.emplace(key, face);
        return face;
    }

    std::uint64_t FallbackSearches() const {
        return fallbackSearches_.load(std::memory_order_relaxed);
    }
    std::size_t FallbackEntries() {
        std::lock_guard lock(mutex_);
        return fallbackFor_.size();
    }

private:
    FontCache() : config_(PackagedFonts()) {}

    // The installed fonts in fontconfig's order of closeness to the family and style (the
    // family's own files first, then the others by style, width and spacing), each with its
    // characters: sorted once for each style asked.
    const std::vector<FallbackCandidate>& FallbackOrderLocked(const std::string& family, bool bold,
                                                              bool italic) {
        const auto styleKey = std::make_tuple(family, bold, italic);
        if (auto found = fallbackOrders_.find(styleKey); found != fallbackOrders_.end())
            return found->second;
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddInteger(pattern, FC_WIDTH, FC_WIDTH_NORMAL);
        FcPatternAddInteger(pattern, FC_SPACING, FC_PROPORTIONAL);
        FcResult result = FcResultNoMatch;
        FcFontSet* sorted = FcFontSort(config_, pattern, FcFalse, nullptr, &result);
        FcPatternDestroy(pattern);
        std::vector<FallbackCandidate> order;
        for (int i = 0; sorted && i < sorted->nfont; ++i) {
            FcPattern* font = sorted->fonts[i];
            FcChar8* file = nullptr;
            FcCharSet* coverage = nullptr;
            int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
            if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch ||
                FcPatternGetCharSet(font, FC_CHARSET, 0, &coverage) != FcResultMatch)
                continue;
            FcPatternGetInteger(font, FC_INDEX, 0, &index);
            FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
            FcPatternGetInteger(font, FC_SLANT, 0, &slant);
            order.push_back(
                {FaceChoice{reinterpret_cast<const char*>(file), index,
                            bold && !IsBoldWeight(weight), italic && slant == FC_SLANT_ROMAN},
                 detail::Coverage(coverage)});
        }
        if (sorted) FcFontSetDestroy(sorted);
        return fallbackOrders_.emplace(styleKey, std::move(order)).first->second;
    }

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
        LoadedFace loaded{face, {}, {}};
        loaded.design = ReadDesignMetrics(face, &loaded.coverage);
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
    std::map<std::tuple<std::string, bool, bool>, std::vector<FallbackCandidate>> fallbackOrders_;
    std::map<std::tuple<std::string, bool, bool, char32_t>, cairo_font_face_t*> fallbackFor_;
    std::atomic<std::uint64_t> fallbackSearches_{0};
};

}  // namespace

namespace detail {

Coverage::Coverage(const FcCharSet* characters) {
    FcChar32 map[FC_CHARSET_MAP_SIZE];
    FcChar32 next = 0;
    for (FcChar32 base = FcCharSetFirstPage(characters, map, &next); base != FC_CHARSET_DONE;
         base = FcCharSetNextPage(characters, map, &next)) {
        Page page{base, {}};
        static_assert(sizeof page.bits == sizeof map);
        std::copy(std::begin(map), std::end(map), page.bits);
        pages_.push_back(page);
    }
    // fontconfig gives the pages in order; keep that sure for the search below.
    std::sort(pages_.begin(), pages_.end(),
              [](const Page& a, const Page& b) { return a.base < b.base; });
}

bool Coverage::Has(char32_t c) const {
    const char32_t base = c & ~char32_t(0xFF);
    const auto page = std::lower_bound(pages_.begin(), pages_.end(), base,
                                       [](const Page& p, char32_t b) { return p.base < b; });
    if (page == pages_.end() || page->base != base) return false;
    const unsigned bit = c & 0xFF;
    return (page->bits[bit / 32] >> (bit % 32)) & 1;
}

RealizedFont::~RealizedFont() {
    if (scaled) cairo_scaled_font_destroy(scaled);
    for (const auto& [face, atSize] : fallbacks_)
        cairo_scaled_font_destroy(atSize);
}

cairo_scaled_font_t* RealizedFont::FallbackAtSize(cairo_font_face_t* fallback) const {
    std::lock_guard lock(fallbackMutex_);
    auto [at, made] = fallbacks_.emplace(fallback, nullptr);
    if (made) {
        try {
            at->second = ScaledFont(fallback, em);
        } catch (...) {
            fallbacks_.erase(at);
            throw;
        }
    }
    return at->second;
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

// What draws one character: a scaled font, a box (no font has it), or nothing.
struct Source {
    enum class Kind { Font, Box, Nothing } kind = Kind::Font;
    cairo_scaled_font_t* font = nullptr;
    friend bool operator==(const Source&, const Source&) = default;
};

Source SourceOf(const RealizedFont& font, char32_t c) {
    // Control characters stay with the face, as they always measured.
    if (c < 0x20 || (c >= 0x7F && c < 0xA0) || font.coverage->Has(c))
        return {Source::Kind::Font, font.scaled};
    if (cairo_font_face_t* face =
            FontCache::Instance().FallbackFace(font.family, font.bold, font.italic, c))
        return {Source::Kind::Font, font.FallbackAtSize(face)};
    if (IsDefaultIgnorable(c)) return {Source::Kind::Nothing, nullptr};
    return {Source::Kind::Box, nullptr};
}

// The glyphs of a run of one font; answers its advance in whole pixels.
int RunOfFont(cairo_scaled_font_t* scaled, std::u16string_view text, double x, double baselineY,
              LineGlyphs* out) {
    if (!out) return AdvanceOf(scaled, text::ToUtf8(text));
    GlyphRun run{scaled, {}};
    const int advance = AdvanceOf(scaled, text::ToUtf8(text), x, baselineY, &run.glyphs);
    out->runs.push_back(std::move(run));
    return advance;
}

}  // namespace

int LayOut(const RealizedFont& font, std::u16string_view text, double x, double baselineY,
           LineGlyphs* glyphs) {
    if (glyphs) *glyphs = {};
    const double start = x;
    // Runs of characters that one source draws, each closed when the next character's source
    // differs; a line of characters the face has is one run.
    std::size_t runStart = 0;
    Source runSource;
    const auto endRun = [&](std::size_t end) {
        if (end == runStart) return;
        if (runSource.kind == Source::Kind::Font) {
            x += RunOfFont(runSource.font, text.substr(runStart, end - runStart), x, baselineY,
                           glyphs);
        } else if (runSource.kind == Source::Kind::Box) {
            // One box for each character of the run (a surrogate pair is one character).
            for (std::size_t i = runStart; i < end; ++i) {
                if (i > runStart && text[i] >= 0xDC00 && text[i] < 0xE000 &&
                    text[i - 1] >= 0xD800 && text[i - 1] < 0xDC00)
                    continue;
                if (glyphs) glyphs->missing.push_back({x, font.missingAdvance});
                x += font.missingAdvance;
            }
        }
        runStart = end;
    };
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t c = text[i];
        std::size_t length = 1;
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            length = 2;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;  // a lone surrogate is drawn as the text's conversion gives it
        }
        const Source source = SourceOf(font, c);
        if (i == 0) runSource = source;
        if (!(source == runSource)) {
            endRun(i);
            runSource = source;
        }
        i += length;
    }
    endRun(text.size());
    return int(std::lround(x - start));
}

std::uint64_t FallbackSearches() {
    return FontCache::Instance().FallbackSearches();
}

std::size_t FallbackEntries() {
    return FontCache::Instance().FallbackEntries();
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
    return {detail::LayOut(*realized, text, 0, 0, nullptr), realized->metrics.tmHeight};
}

SIZE GetTextBlockExtent(const Font& font, std::u16string_view text) {
    const auto realized = detail::Realize(font);
    int widest = 0;
    int lines = 1;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != u'\r' && text[i] != u'\n') continue;
        widest = std::max(widest,
                          detail::LayOut(*realized, text.substr(start, i - start), 0, 0, nullptr));
        if (i == text.size()) break;
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        ++lines;
        start = i + 1;
    }
    return {widest, lines * realized->metrics.tmHeight};
}

}  // namespace vl::gdi
