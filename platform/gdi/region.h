// Regions: sets of pixels made of rectangles, rounded rectangles and polygons, combined with the
// platform's five modes. A window region clips what the window shows and where the pointer hits
// it; a device context's clip is a region too.
//
// Curved and slanted edges are cut to whole pixels: a pixel belongs to a shape when its centre
// lies inside the shape's outline.
#pragma once

#include <span>
#include <vector>

#include "platform/gdi/cairo_handles.h"
#include "platform/gdi/geometry.h"

namespace vl::gdi {

// What a combination or a query answers about the region's shape.
enum RegionKind : int { ERROR_REGION = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3 };

enum CombineMode : int { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };

// How a self-crossing polygon is filled.
enum PolyFillMode : int { ALTERNATE = 1, WINDING = 2 };

class Region {
public:
    Region();  // empty
    explicit Region(const RECT& r);
    Region(const Region& other);
    Region& operator=(const Region& other);
    Region(Region&&) noexcept = default;
    Region& operator=(Region&&) noexcept = default;

    // The rectangle's pixels with corners rounded by an ellipse `ellipseWidth` x `ellipseHeight`
    // (sizes larger than the rectangle are cut to it).
    static Region RoundRect(const RECT& r, int ellipseWidth, int ellipseHeight);
    // The pixels inside the polygon through `points` (closed from the last point to the first).
    static Region Polygon(std::span<const POINT> points, PolyFillMode mode);
    // The union of the rectangles.
    static Region FromRects(std::span<const RECT> rects);

    // this = a (mode) b; answers the kind of the result. RGN_COPY copies a.
    RegionKind Combine(const Region& a, const Region& b, CombineMode mode);

    RegionKind Kind() const;
    bool IsEmpty() const;
    bool Contains(POINT p) const;
    bool Intersects(const RECT& r) const;
    RECT Box() const;                 // the smallest rectangle around it; empty for an empty region
    std::vector<RECT> Rects() const;  // disjoint rectangles, top to bottom, left to right
    void Offset(int dx, int dy);

    friend bool operator==(const Region& a, const Region& b);

    // For the module's drawing code.
    const cairo_region_t* get() const { return region_.get(); }

private:
    explicit Region(detail::RegionPtr region) : region_(std::move(region)) {}

    detail::RegionPtr region_;
};

}  // namespace vl::gdi
