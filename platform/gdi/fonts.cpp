/*
 * Turns a font description into an installed font file and pixel metrics, and measures text with
 * the result. A request passes through `detail::Realize`, which remembers each thread's last font,
 * to the single `FontCache`, which resolves the face name to a family, the family and style to a
 * file, and the file to a cairo face whose design metrics are scaled to the wanted size. Measuring
 * itself is left to the shaper. The cache's mutex is taken first and the text libraries' lock
 * second; the helpers that call cairo or fontconfig take the latter as an argument, as proof that
 * it is held.
 */
#include "platform/gdi/fonts.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fcfreetype.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <tuple>
#include <utility>

#include "platform/base/text.h"
#include "platform/gdi/font_cache.h"
#include "platform/gdi/shaper.h"
#include "platform/gdi/text_libraries.h"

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

// Taken as the em size when a font's height is 0.
constexpr int kDefaultEmHeight = 11;  // 8 points at 96 pixels per inch
// Heights beyond this are cut to it: nothing on a screen needs larger text, and FreeType and
// cairo stay well inside their number ranges.
constexpr int kMaxHeight = 4096;
// On reaching this count the table of realised fonts is emptied whole, not trimmed entry by entry.
constexpr std::size_t kMaxCachedFonts = 256;

// One font file chosen for a family and style, and what cairo synthesises on top of it.
struct FaceChoice {
    // A copy of the path, since fontconfig's own string goes when its pattern or font set is
    // destroyed.
    std::string file;
    int index = 0;
    bool emboldened = false;
    bool slanted = false;
    // The tuple holds references to the members, so it must not outlive the object. Every field
    // takes part: the same file with and without synthesis needs two cairo faces.
    auto Key() const { return std::tie(file, index, emboldened, slanted); }
    friend bool operator<(const FaceChoice& a, const FaceChoice& b) { return a.Key() < b.Key(); }
};

// The face's design metrics in font units.
struct DesignMetrics {
    // The fallback for a face that gives no size of its own; `Scaled` divides by it, so it must
    // not become 0.
    double unitsPerEm = 2048;
    double winAscent = 0, winDescent = 0;
    // Descents are kept as positive distances below the baseline, although the font's own figure
    // is negative.
    double hheaAscent = 0, hheaDescent = 0, lineGap = 0;
    double averageWidth = 0, maxAdvance = 0;
    double underlinePosition = 0, underlineThickness = 0;
};

// Stays at one address in the cache's map, so references to it remain valid while others are
// added.
struct LoadedFace {
    cairo_font_face_t* face = nullptr;  // owned by the cache for the process's life
    DesignMetrics design;
};

// One object for the whole process, made on first use, and also what `FontOptions` hands out.
// Measuring and drawing must use the same options, or advances would not match the glyphs; a
// caller that changed it would change every font created later.
cairo_font_options_t* RenderingOptions() {
    static cairo_font_options_t* options = [] {
        cairo_font_options_t* o = cairo_font_options_create();
        cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_SLIGHT);
        // Metrics are rounded to whole device pixels, which suits the whole-pixel advances used
        // here.
        cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_ON);
        cairo_font_options_set_subpixel_order(o, CAIRO_SUBPIXEL_ORDER_DEFAULT);
        return o;
    }();
    return options;
}

// A scaled font measured while the text libraries are locked, and let go before they are
// unlocked.
struct ScaledFontRelease {
    void operator()(cairo_scaled_font_t* font) const { cairo_scaled_font_destroy(font); }
};
using ScaledFontPtr = std::unique_ptr<cairo_scaled_font_t, ScaledFontRelease>;

// With an identity transform, one user unit is one pixel, so `emHeight` is the em in pixels and
// may be fractional. Any cairo error, not just lack of memory, comes out as `std::bad_alloc`.
ScaledFontPtr ScaledFont(const detail::LockedTextLibraries&, cairo_font_face_t* face,
                         double emHeight) {
    cairo_matrix_t fontMatrix, identity;
    cairo_matrix_init_scale(&fontMatrix, emHeight, emHeight);
    cairo_matrix_init_identity(&identity);
    ScaledFontPtr scaled(
        cairo_scaled_font_create(face, &fontMatrix, &identity, RenderingOptions()));
    if (cairo_scaled_font_status(scaled.get()) != CAIRO_STATUS_SUCCESS) throw std::bad_alloc();
    return scaled;
}

// The face's design metrics.
DesignMetrics ReadDesignMetrics(const detail::LockedTextLibraries& libraries,
                                cairo_font_face_t* face) {
    DesignMetrics m;
    // The size 64 is arbitrary in its effect: only values in font units are read, and these do not
    // depend on it.
    const ScaledFontPtr probe = ScaledFont(libraries, face, 64);
    // The face is borrowed from cairo and must be given back with the unlock call below before the
    // probe is destroyed. If there is none, the defaults stand.
    FT_Face ft = cairo_ft_scaled_font_lock_face(probe.get());
    if (ft) {
        m.unitsPerEm = ft->units_per_EM ? ft->units_per_EM : 2048;
        m.hheaAscent = ft->ascender;
        m.hheaDescent = -ft->descender;
        // The gap is what the line height has beyond ascent and descent: ascender 1854, descender
        // -434 and height 2355 give 2355 - 2288 = 67. The face's own hhea table, when present,
        // replaces this below.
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
        cairo_ft_scaled_font_unlock_face(probe.get());
    }
    // Keeps the cell height above zero, since `FontCache::Realize` divides by it; this also covers
    // a face that could not be locked.
    if (m.winAscent + m.winDescent <= 0) m.winAscent = m.unitsPerEm;
    return m;
}

// Fontconfig weights of the OpenType weights 600 (semi-bold) and 400 (regular).
bool IsBoldWeight(int fcWeight) {
    // Semi-bold already counts as bold, so such a file is not emboldened further.
    return fcWeight >= FC_WEIGHT_DEMIBOLD;
}

// The cast matters: `tolower` is undefined for the negative values a plain `char` can have in
// UTF-8 text.
std::string LowerAscii(std::string_view s) {
    std::string lower(s);
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// The installed files of one family, the best for the style first. Files are compared by a
// score (normal width, then the wanted weight and slant) and then by path, so that the choice
// does not depend on the order in which fontconfig lists them.
std::optional<FaceChoice> ChooseFile(const detail::LockedTextLibraries& libraries,
                                     const std::string& family, bool bold, bool italic) {
    // The pattern names only the family, so that every style of it is listed and the scoring below
    // decides.
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcObjectSet* objects =
        FcObjectSetBuild(FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, FC_WIDTH, FC_FAMILY, nullptr);
    FcFontSet* fonts = FcFontList(libraries.config(), pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    if (!fonts) return std::nullopt;

    const int wantedWeight = bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR;
    std::optional<std::tuple<int, std::string, int, int, int>> best;  // score, file, index, w, s
    for (int i = 0; i < fonts->nfont; ++i) {
        FcPattern* font = fonts->fonts[i];
        FcChar8* file = nullptr;
        FcChar8* firstFamily = nullptr;
        // A property the file does not state keeps these values, so it is scored as a regular,
        // upright, normal-width cut.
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
        // The steps are spaced so that slant outranks weight. For bold italic, a regular italic
        // file scores 120 (weight 80 against 200) and a bold upright one 500, so the italic is
        // chosen and emboldened. A condensed cut of width 75 against 100 costs 25000, more than
        // slant and weight together.
        const int score = (ownFamily ? 0 : 100000) + std::abs(width - FC_WIDTH_NORMAL) * 1000 +
                          (slanted != italic ? 500 : 0) + std::abs(weight - wantedWeight);
        // The path is copied into the tuple here, so it survives the font set's destruction. Tuple
        // order compares the score first, then path and index.
        std::tuple<int, std::string, int, int, int> candidate{
            score, reinterpret_cast<const char*>(file), index, weight, slant};
        if (!best || candidate < *best) best = candidate;
    }
    FcFontSetDestroy(fonts);
    if (!best) return std::nullopt;
    const auto& [score, file, index, weight, slant] = *best;
    // Only what the file lacks is synthesised: a bold request met by a regular file is emboldened,
    // one met by a semi-bold file is not. An oblique file serves as italic without further
    // slanting.
    return FaceChoice{file, index, bold && !IsBoldWeight(weight),
                      italic && slant == FC_SLANT_ROMAN};
}

// The advance of the face's missing glyph (glyph 0, .notdef) at its size, in whole pixels; half
// an em when the face gives it none.
int MissingGlyphAdvance(const detail::LockedTextLibraries&, cairo_scaled_font_t* scaled,
                        double em) {
    cairo_glyph_t notdef{0, 0, 0};
    cairo_text_extents_t extents;
    cairo_scaled_font_glyph_extents(scaled, &notdef, 1, &extents);
    const int advance = int(std::lround(extents.x_advance));
    // Never below 1, so a missing character still takes up room: an em of 11 gives 6, an em of 0.9
    // would round to 0 and gives 1.
    return advance > 0 ? advance : std::max(1, int(std::lround(em / 2)));
}

// The advance of UTF-8 text drawn in one scaled font, whole pixels.
int AdvanceOf(const detail::LockedTextLibraries&, cairo_scaled_font_t* scaled,
              std::string_view utf8) {
    // A null list makes cairo allocate the glyphs, which is why they are freed with
    // `cairo_glyph_free`.
    cairo_glyph_t* list = nullptr;
    int count = 0;
    if (cairo_scaled_font_text_to_glyphs(scaled, 0, 0, utf8.data(), int(utf8.size()), &list, &count,
                                         nullptr, nullptr, nullptr) != CAIRO_STATUS_SUCCESS) {
        return 0;
    }
    cairo_text_extents_t extents;
    cairo_scaled_font_glyph_extents(scaled, list, count, &extents);
    cairo_glyph_free(list);
    return int(std::lround(extents.x_advance));
}

// Font units to whole pixels, rounded to nearest: 1854 units at an em of 13 with 2048 units per em
// are 11.77, so 12. The sign is kept.
int Scaled(double units, double em, const DesignMetrics& m) {
    return int(std::lround(units * em / m.unitsPerEm));
}

// Four tables, each feeding the next: face name to family, family and style to file, file to cairo
// face, and full description to realised font. Only the last is ever emptied; the others grow with
// the names and styles asked for and keep their first answer for the life of the process.
class FontCache {
public:
    static FontCache& Instance() {
        static auto* cache = new FontCache();  // lives as long as the process: cairo faces do
        return *cache;
    }

    std::string FamilyFor(std::u16string_view face) {
        std::lock_guard lock(mutex_);
        const auto libraries = detail::LockTextLibraries();
        return FamilyLocked(libraries, face);
    }

    std::shared_ptr<const detail::RealizedFont> Realize(const Font& font) {
        std::lock_guard lock(mutex_);
        const bool bold = font.weight >= 600;
        const int height = std::clamp(font.height, -kMaxHeight, kMaxHeight);
        // The raw weight is in the key beside `bold` because `tmWeight` reports it: 600 and 700
        // choose the same file but need separate entries. The height is the clamped one, so
        // oversized requests share an entry.
        const auto key = std::make_tuple(text::Lower(font.face), height, bold, font.italic,
                                         font.underline, font.weight);
        if (auto found = fonts_.find(key); found != fonts_.end()) return found->second;

        auto realized = std::make_shared<detail::RealizedFont>();  // goes after the lock
        {
            const auto libraries = detail::LockTextLibraries();
            realized->family = FamilyLocked(libraries, font.face);
            const LoadedFace& loaded = FaceLocked(libraries, realized->family, bold, font.italic);
            const DesignMetrics& m = loaded.design;
            const double cell = m.winAscent + m.winDescent;
            // A negative height is the em itself, a positive one the whole cell. With 2048 units
            // per em, ascent 1854 and descent 434, height -13 gives em 13, while height 16 gives
            // 16 * 2048 / 2288 = 14.32.
            const double em = height < 0   ? -height
                              : height > 0 ? height * m.unitsPerEm / cell
                                           : kDefaultEmHeight;
            // Declared after `libraries`, so it is destroyed first, while the lock is still held.
            const ScaledFontPtr scaled = ScaledFont(libraries, loaded.face, em);
            TEXTMETRIC& tm = realized->metrics;
            tm.tmAscent = Scaled(m.winAscent, em, m);
            // For a positive height the descent is the remainder, so the cell is exactly the
            // height asked for even where both parts would round up. At height 16 in the example
            // above, ascent 13 leaves descent 3.
            tm.tmDescent = height > 0 ? height - tm.tmAscent : Scaled(m.winDescent, em, m);
            tm.tmHeight = tm.tmAscent + tm.tmDescent;
            // What the cell has beyond the em: at height -13 in the same example, 12 + 3 - 13 = 2.
            tm.tmInternalLeading = std::max(0, tm.tmHeight - int(std::lround(em)));
            // The line gap counts only as far as the cell does not already cover it by being
            // taller than the hhea ascent and descent. A gap of 67 units with equal cells gives 1
            // pixel at an em of 32 and 0 at 13.
            tm.tmExternalLeading =
                std::max(0, Scaled(m.lineGap - (cell - (m.hheaAscent + m.hheaDescent)), em, m));
            tm.tmAveCharWidth = Scaled(m.averageWidth, em, m);
            // Reached when the face states no average width, or one so small that it rounds to 0
            // at this size.
            if (tm.tmAveCharWidth == 0) tm.tmAveCharWidth = AdvanceOf(libraries, scaled.get(), "x");
            tm.tmMaxCharWidth = Scaled(m.maxAdvance, em, m);
            tm.tmWeight = font.weight;
            tm.tmItalic = font.italic;
            tm.tmUnderlined = font.underline;
            realized->underlineThickness = std::max(1, Scaled(m.underlineThickness, em, m));
            // The font measures upwards, so a position below the baseline is negative there and
            // positive here; the minimum keeps the underline at least a pixel below the baseline.
            realized->underlineOffset = std::max(1, Scaled(-m.underlinePosition, em, m));
            realized->bold = bold;
            realized->italic = font.italic;
            realized->em = em;
            realized->missingAdvance = MissingGlyphAdvance(libraries, scaled.get(), em);
        }
        realized->shapes = detail::MakeShapeCache();

        // Fonts still held elsewhere live on through their shared pointers. One asked for again
        // afterwards is realised anew, so two equal fonts may then be different objects.
        if (fonts_.size() >= kMaxCachedFonts) fonts_.clear();
        fonts_.emplace(key, realized);
        return realized;
    }

private:
    bool FamilyInstalled(const detail::LockedTextLibraries& libraries, const std::string& family) {
        return ChooseFile(libraries, family, false, false).has_value();
    }

    // The substitute table comes first, so "Arial" becomes "Liberation Sans" even where an Arial
    // is installed. Otherwise an installed face is used under the name given, and an empty or
    // unknown name, or a substitute that is not installed, gives the default family. The default
    // is not checked here; `FaceLocked` copes with its absence.
    std::string FamilyLocked(const detail::LockedTextLibraries& libraries,
                             std::u16string_view face) {
        const std::u16string lower = text::Lower(face);
        if (auto found = families_.find(lower); found != families_.end()) return found->second;
        std::string family;
        for (const FaceSubstitute& s : kSubstitutes) {
            if (text::EqualsNoCase(face, s.face)) family = s.family;
        }
        if (family.empty() && !face.empty() && FamilyInstalled(libraries, text::ToUtf8(face))) {
            family = text::ToUtf8(face);
        }
        if (family.empty() || !FamilyInstalled(libraries, family)) family = kDefaultFamily;
        families_.emplace(lower, family);
        return family;
    }

    const LoadedFace& FaceLocked(const detail::LockedTextLibraries& libraries,
                                 const std::string& family, bool bold, bool italic) {
        const auto styleKey = std::make_tuple(family, bold, italic);
        // A style is recorded only after its face is in `faces_`, and no face is ever removed, so
        // `at` finds it.
        if (auto found = styles_.find(styleKey); found != styles_.end())
            return faces_.at(found->second);

        std::optional<FaceChoice> choice = ChooseFile(libraries, family, bold, italic);
        if (!choice) choice = LastResortFile(libraries, bold, italic);
        // Loading comes before recording the style: if it throws, no style is left pointing at a
        // face that does not exist.
        const LoadedFace& loaded = FaceOfChoiceLocked(libraries, *choice);
        styles_.emplace(styleKey, *choice);
        return loaded;
    }

    const LoadedFace& FaceOfChoiceLocked(const detail::LockedTextLibraries& libraries,
                                         const FaceChoice& choice) {
        // Several styles can lead to one choice and then share its face, as when two names resolve
        // to the same file with the same synthesis.
        if (auto found = faces_.find(choice); found != faces_.end()) return found->second;
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(choice.file.c_str()));
        FcPatternAddInteger(pattern, FC_INDEX, choice.index);
        cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(pattern);
        FcPatternDestroy(pattern);
        unsigned int synthesis = 0;
        if (choice.emboldened) synthesis |= CAIRO_FT_SYNTHESIZE_BOLD;
        if (choice.slanted) synthesis |= CAIRO_FT_SYNTHESIZE_OBLIQUE;
        // Set before the metrics are read and before the face is shared, so that every scaled font
        // made from it has the same synthesis.
        cairo_ft_font_face_set_synthesize(face, synthesis);
        LoadedFace loaded{face, {}};
        loaded.design = ReadDesignMetrics(libraries, face);
        return faces_.emplace(choice, loaded).first->second;
    }

    // Without the default family: the font fontconfig finds closest to a plain sans-serif one.
    FaceChoice LastResortFile(const detail::LockedTextLibraries& libraries, bool bold,
                              bool italic) {
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
        FcDefaultSubstitute(pattern);
        FcResult result;
        FcPattern* match = FcFontMatch(libraries.config(), pattern, &result);
        FcPatternDestroy(pattern);
        // The pattern asks for no weight or slant, so a wanted bold or italic is left wholly to
        // synthesis.
        FaceChoice choice{"", 0, bold, italic};
        FcChar8* file = nullptr;
        if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            choice.file = reinterpret_cast<const char*>(file);
            FcPatternGetInteger(match, FC_INDEX, 0, &choice.index);
        }
        if (match) FcPatternDestroy(match);
        return choice;
    }

    std::mutex mutex_;  // taken before the text libraries' lock
    std::map<std::u16string, std::string> families_;
    std::map<std::tuple<std::string, bool, bool>, FaceChoice> styles_;
    std::map<FaceChoice, LoadedFace> faces_;
    std::map<std::tuple<std::u16string, int, bool, bool, bool, int>,
             std::shared_ptr<const detail::RealizedFont>>
        fonts_;
};

}  // namespace

namespace detail {

// A repeated request is answered without any lock. The remembered pointer also keeps that font
// alive when the shared table is emptied, until the thread asks for another.
std::shared_ptr<const RealizedFont> Realize(const Font& font) {
    // The font the thread asked for last, without the cache's lock: a page's text asks for one
    // font word after word.
    thread_local struct {
        Font font;
        std::shared_ptr<const RealizedFont> realized;
    } last;
    if (last.realized && last.font == font) return last.realized;
    auto realized = FontCache::Instance().Realize(font);
    // Replaced only once the cache has answered, so a failure leaves the earlier pair intact.
    last = {font, realized};
    return realized;
}

cairo_font_options_t* FontOptions() {
    return RenderingOptions();
}

}  // namespace detail

// The table is static, so the span stays valid for good.
std::span<const FaceSubstitute> FaceSubstitutes() {
    return kSubstitutes;
}

std::string FamilyFor(std::u16string_view face) {
    return FontCache::Instance().FamilyFor(face);
}

TEXTMETRIC GetTextMetrics(const Font& font) {
    return detail::Realize(font)->metrics;
}

// The height is always that of one line; line breaks are not looked for here, as they are in
// `GetTextBlockExtent`.
SIZE GetTextExtentPoint(const Font& font, std::u16string_view text) {
    const auto realized = detail::Realize(font);
    return {detail::Measure(*realized, text, Reading::LeftToRight), realized->metrics.tmHeight};
}

// One entry per UTF-16 unit, not per character; an entry the shaper does not set stays 0.
std::vector<int> ClusterAdvances(const Font& font, std::u16string_view text, Reading base) {
    std::vector<int> advances(text.size(), 0);
    detail::Advances(*detail::Realize(font), text, base, advances);
    return advances;
}

// The widest line by the number of lines. Empty text counts as one line, and a break at the end
// opens another: "ab" followed by a line feed is two lines high.
SIZE GetTextBlockExtent(const Font& font, std::u16string_view text) {
    const auto realized = detail::Realize(font);
    int widest = 0;
    int lines = 1;
    std::size_t start = 0;
    // Runs one step past the last unit, so that the final line, which has no break after it, is
    // measured too.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != u'\r' && text[i] != u'\n') continue;
        widest = std::max(widest, detail::Measure(*realized, text.substr(start, i - start),
                                                  Reading::LeftToRight));
        if (i == text.size()) break;
        // A CR LF pair is one break. In "ab", CR, LF, "c" the break at index 2 moves `i` to 3, the
        // next line starts at 4, and the count is 2; a lone CR or LF also ends a line.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        ++lines;
        start = i + 1;
    }
    return {widest, lines * realized->metrics.tmHeight};
}

}  // namespace vl::gdi
