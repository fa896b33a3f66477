// Rectangles the document model hands out: an element's bounding rectangle and a text range's
// client rectangles. Each is an object of its own (a live object, its sides read one call at a
// time as the platform's rectangle objects are), holding the values of the moment it was made.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/html/faults.h"

namespace vl::html {

class Rect {
public:
    Rect(long left, long top, long right, long bottom);

    std::optional<long> left() const;
    std::optional<long> top() const;
    std::optional<long> right() const;
    std::optional<long> bottom() const;

private:
    long left_, top_, right_, bottom_;
    detail::LiveObject live_;
};

class RectCollection {
public:
    struct Sides {
        long left, top, right, bottom;
    };
    explicit RectCollection(std::vector<Sides> rects);

    std::optional<long> length() const;
    std::shared_ptr<Rect> item(long index) const;  // null outside the collection

private:
    std::vector<Sides> rects_;
    detail::LiveObject live_;
};

}  // namespace vl::html
