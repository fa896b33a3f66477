// Points, sizes and rectangles in pixels. A rectangle holds its left and top edges and excludes
// its right and bottom ones, as every drawing call of the layer reads it: {0, 0, 2, 2} covers four
// pixels.
#pragma once

#include <algorithm>

namespace vl::gdi {

struct POINT {
    int x = 0;
    int y = 0;
    friend bool operator==(const POINT&, const POINT&) = default;
};

struct SIZE {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const SIZE&, const SIZE&) = default;
};

struct RECT {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    // Empty when it covers no pixel (also when its edges are the wrong way round).
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(POINT p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    RECT Offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    friend bool operator==(const RECT&, const RECT&) = default;
};

constexpr RECT RectOfSize(int x, int y, int width, int height) {
    return {x, y, x + width, y + height};
}

// The pixels both cover; an empty rectangle when they do not meet.
inline RECT Intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    return r.IsEmpty() ? RECT{} : r;
}

}  // namespace vl::gdi
