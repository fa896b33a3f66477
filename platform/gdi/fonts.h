// Fonts: which installed face draws a face name, its metrics, and the width of text.
//
// Face names. The system asks for faces of the platform it was written for ("MS Sans Serif",
// "Arial", "Marlett"); they are not installed here. Each face name is looked up first in the
// substitution table below, then among the installed families; a face found in neither is drawn
// with the default family. The table comes first on purpose: a machine that happens to have a
// real "Arial" still measures text as every other machine does. The families come from Debian's
// font packages that scripts/setup installs (fonts-liberation2, fonts-dejavu-core).
//
// Stable extents. Fonts are looked for only in the packages' folder (/usr/share/fonts), without
// the machine's or the user's fontconfig rules (or only in the configuration FONTCONFIG_FILE
// names, as the tests do with fonts of their own), and text is measured and drawn through
// FreeType faces opened from those files with fixed rendering settings: slight hinting (vertical
// only, so the design advance widths are kept), metrics hinting on and glyph positions rounded
// (each advance whole pixels, as the platform's text widths are), grey anti-aliasing, no kerning
// and no standard ligatures.
// Widths are sums of integer advances, the same in every run and on every machine set up alike.
//
// Shaping. Text is laid out as the platform's text output does with its script processor: the
// bidirectional algorithm puts right-to-left runs (Hebrew, Arabic) in reading order under the
// line's base direction, joined scripts are shaped (Arabic letters in their joined forms, marks
// placed on their letters), and the characters the face lacks come from the font that
// fontconfig's fallback finds for them (shaper.h).
//
// Heights follow the platform's reading of a font's tables: ascent and descent from the OS/2
// table's Windows ascent and descent, scaled to the character height and rounded.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/geometry.h"
#include "platform/gdi/objects.h"

namespace vl::gdi {

struct FaceSubstitute {
    const char16_t* face;  // as the system names it (letter case is ignored)
    const char* family;    // the installed family that draws it
};

// The table, for documentation and tests.
std::span<const FaceSubstitute> FaceSubstitutes();
// The family drawn when a face is neither in the table nor installed.
inline constexpr const char* kDefaultFamily = "DejaVu Sans";

// The installed family that draws `face`.
std::string FamilyFor(std::u16string_view face);

struct TEXTMETRIC {
    int tmHeight = 0;  // ascent + descent
    int tmAscent = 0;
    int tmDescent = 0;
    int tmInternalLeading = 0;  // tmHeight - the character height
    int tmExternalLeading = 0;
    int tmAveCharWidth = 0;
    int tmMaxCharWidth = 0;
    int tmWeight = 0;
    bool tmItalic = false;
    bool tmUnderlined = false;
    friend bool operator==(const TEXTMETRIC&, const TEXTMETRIC&) = default;
};

TEXTMETRIC GetTextMetrics(const Font& font);
// The base direction a line of text is read in: what a paragraph's direction gives it.
enum class Reading { LeftToRight, RightToLeft };

// One line of text: the sum of its shaped glyphs' advances, and the font's height. Line breaks
// are measured as characters like any other.
SIZE GetTextExtentPoint(const Font& font, std::u16string_view text);
// The width each UTF-16 unit of a line takes once shaped under `base`, whole pixels: a cluster's
// (a letter with its marks, a ligature, a surrogate pair) goes to its first unit, the others take
// 0; they add up to the line's width. What a layout that places characters one by one measures
// with, so that its boxes hold the glyphs that are drawn.
std::vector<int> ClusterAdvances(const Font& font, std::u16string_view text, Reading base);
// A block of lines split at CR LF, CR or LF: the width of the widest line, and the height of all
// the lines (an empty text has no width and one line's height).
SIZE GetTextBlockExtent(const Font& font, std::u16string_view text);

}  // namespace vl::gdi
