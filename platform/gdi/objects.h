// The drawing objects a device context selects: pens for lines and outlines, brushes for fills,
// fonts for text. They are plain values: selecting one into a context copies it, so nothing needs
// deleting and a context never holds an object that was freed.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/colour.h"

namespace vl::gdi {

class Bitmap;

enum PenStyle : int {
    PS_SOLID = 0,
    PS_DASH = 1,
    PS_DOT = 2,
    PS_DASHDOT = 3,
    PS_DASHDOTDOT = 4,
    PS_NULL = 5
};

// A pen of width 0 or 1 draws lines one pixel wide, and only such pens draw the dashed and dotted
// styles; a wider pen always draws solid lines with round ends and joins.
struct Pen {
    PenStyle style = PS_SOLID;
    int width = 1;
    COLORREF colour = RGB(0, 0, 0);
    friend bool operator==(const Pen&, const Pen&) = default;
};

enum HatchStyle : int {
    HS_HORIZONTAL = 0,
    HS_VERTICAL = 1,
    HS_FDIAGONAL = 2,
    HS_BDIAGONAL = 3,
    HS_CROSS = 4,
    HS_DIAGCROSS = 5
};

// A brush fills with one colour, with a hatch (8 x 8 pixels: the hatch lines in the brush's
// colour, the rest in the context's background colour, or left alone in transparent background
// mode) or with a pattern bitmap; the null brush fills nothing. Hatches and patterns are laid
// from the context's origin, so neighbouring fills join up.
class Brush {
public:
    enum class Kind { kSolid, kHatched, kPattern, kNull };

    static Brush Solid(COLORREF colour) { return Brush(Kind::kSolid, colour); }
    static Brush Hatched(HatchStyle hatch, COLORREF colour);
    static Brush Pattern(std::shared_ptr<const Bitmap> pattern);
    static Brush Null() { return Brush(Kind::kNull, 0); }

    Kind kind() const { return kind_; }
    COLORREF colour() const { return colour_; }
    HatchStyle hatch() const { return hatch_; }
    const std::shared_ptr<const Bitmap>& pattern() const { return pattern_; }

    // Whether the hatch has a line at (x, y), counted from the brush origin.
    bool HatchCovers(int x, int y) const;

private:
    Brush(Kind kind, COLORREF colour) : kind_(kind), colour_(colour) {}

    Kind kind_;
    COLORREF colour_ = 0;
    HatchStyle hatch_ = HS_HORIZONTAL;
    std::shared_ptr<const Bitmap> pattern_;
};

enum FontWeight : int { FW_NORMAL = 400, FW_BOLD = 700 };

// A font as the platform describes one. `height` reads as on the platform: below 0 its magnitude
// is the character (em) height in pixels, above 0 the cell height (ascent + descent), 0 a default
// of 8 points. Weights of 600 and more are bold.
struct Font {
    std::u16string face = u"MS Sans Serif";
    int height = -11;
    int weight = FW_NORMAL;
    bool italic = false;
    bool underline = false;
    friend bool operator==(const Font&, const Font&) = default;
};

// The height for a size in points on a screen of `dpi` pixels per inch (96 here): the character
// height, rounded to the nearest pixel, as a negative number.
inline int HeightFromPoints(double points, int dpi = 96) {
    return -static_cast<int>(std::lround(points * dpi / 72.0));
}

}  // namespace vl::gdi
