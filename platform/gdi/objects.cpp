#include "platform/gdi/objects.h"

#include <utility>

namespace vl::gdi {

Brush Brush::Hatched(HatchStyle hatch, COLORREF colour) {
    Brush brush(Kind::kHatched, colour);
    brush.hatch_ = hatch;
    return brush;
}

Brush Brush::Pattern(std::shared_ptr<const Bitmap> pattern) {
    if (!pattern) return Null();
    Brush brush(Kind::kPattern, 0);
    brush.pattern_ = std::move(pattern);
    return brush;
}

bool Brush::HatchCovers(int x, int y) const {
    // Positions inside the 8 x 8 cell; the lines run through its middle.
    const int cx = ((x % 8) + 8) % 8;
    const int cy = ((y % 8) + 8) % 8;
    const bool horizontal = cy == 3;
    const bool vertical = cx == 3;
    const bool forward = cx == cy;       // top left to bottom right
    const bool backward = cx + cy == 7;  // bottom left to top right
    switch (hatch_) {
        case HS_HORIZONTAL:
            return horizontal;
        case HS_VERTICAL:
            return vertical;
        case HS_FDIAGONAL:
            return forward;
        case HS_BDIAGONAL:
            return backward;
        case HS_CROSS:
            return horizontal || vertical;
        case HS_DIAGCROSS:
            return forward || backward;
    }
    return false;
}

}  // namespace vl::gdi
