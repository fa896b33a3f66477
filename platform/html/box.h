// A rectangle of the layout, in layout pixels: left and top inside, right and bottom outside.
#pragma once

#include <algorithm>

namespace vl::html::detail {

struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool contains(double x, double y) const {
        return x >= left && x < right && y >= top && y < bottom;
    }
    Box united(const Box& o) const {
        return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
                std::max(bottom, o.bottom)};
    }
    friend bool operator==(const Box&, const Box&) = default;
};

}  // namespace vl::html::detail
