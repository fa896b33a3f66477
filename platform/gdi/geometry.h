// Points, sizes and rectangles in pixels: the window system's own (platform/win/window_types.h),
// so that a window's rectangle and a drawing call's rectangle are one type. A rectangle holds its
// left and top edges and excludes its right and bottom ones: {0, 0, 2, 2} covers four pixels.
// The helpers here are what drawing needs beyond them.
#pragma once

#include <algorithm>

#include "platform/win/window_types.h"

namespace vl::gdi {

using win::POINT;
using win::RECT;
using win::SIZE;

// Empty when it covers no pixel (also when its edges are the wrong way round).
constexpr bool IsEmpty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

constexpr RECT Offset(const RECT& r, int dx, int dy) {
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

constexpr RECT RectOfSize(int x, int y, int width, int height) {
    return {x, y, x + width, y + height};
}

// The pixels both cover; an empty rectangle when they do not meet.
constexpr RECT Intersect(const RECT& a, const RECT& b) {
    const RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
    return IsEmpty(r) ? RECT{} : r;
}

}  // namespace vl::gdi
