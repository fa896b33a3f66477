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
// the machine's or the user's fontconfig rules, and text is measured and drawn through FreeType
// faces opened from those files with fixed rendering settings: slight hinting (vertical only, so
// the design advance widths are kept), metrics hinting on (each advance rounded to whole pixels,
// as the platform's text widths are), grey anti-aliasing, no kerning or shaping. Widths are sums
// of integer advances, the same in every run and on every machine set up alike.
//
// Heights follow the platform's reading of a font's tables: ascent and descent from the OS/2
// table's Windows ascent and descent, scaled to the character height and rounded.
#pragma once

#include <span>
#include <string>
#include <string_view>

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
// One line of text: the sum of the characters' advances, and the font's height. Line breaks are
// measured as characters like any other.
SIZE GetTextExtentPoint(const Font& font, std::u16string_view text);
// A block of lines split at CR LF, CR or LF: the width of the widest line, and the height of all
// the lines (an empty text has no width and one line's height).
SIZE GetTextBlockExtent(const Font& font, std::u16string_view text);

}  // namespace vl::gdi
