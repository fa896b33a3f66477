/*
 * Builds pixel sets as cairo regions, combines them and answers questions about them. Plain
 * rectangles go to cairo directly; rounded rectangles and polygons are drawn into a mask by
 * Rasterise and read back as runs of pixels. Handles from cairo's create and copy calls pass
 * through Checked before a Region holds them, so running out of memory shows as an exception
 * there, while Combine reports a failed operation through its result.
 */
#include "platform/gdi/region.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <new>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/shapes.h"

namespace vl::gdi {

namespace {

using detail::ContextPtr;
using detail::RegionPtr;
using detail::SurfacePtr;

// Right and bottom edges are exclusive, and cairo wants a size instead: left 10 and right 14 give
// width 4. A reversed rectangle gets size 0, not a negative one.
cairo_rectangle_int_t ToCairo(const RECT& r) {
    return {r.left, r.top, std::max(0, r.width()), std::max(0, r.height())};
}

RECT FromCairo(const cairo_rectangle_int_t& r) {
    return {r.x, r.y, r.x + r.width, r.y + r.height};
}

// Takes ownership of the region. Cairo reports a failed allocation through the region's status,
// not a null pointer, so the status must be read before the handle is used.
RegionPtr Checked(cairo_region_t* region) {
    if (cairo_region_status(region) != CAIRO_STATUS_SUCCESS) {
        cairo_region_destroy(region);
        throw std::bad_alloc();
    }
    return RegionPtr(region);
}

// The pixels of `box` whose centres lie inside the path that `trace` makes, as a region: the
// shape is filled without anti-aliasing into a mask, a band of rows at a time so that a large
// shape needs little memory, and each row's runs become rectangles.
RegionPtr Rasterise(RECT box, cairo_fill_rule_t rule, const std::function<void(cairo_t*)>& trace) {
    // This bounds the mask's width and the number of bands; any part of the shape beyond these
    // limits is left out of the region.
    box =
        Intersect(box, {-Bitmap::kMaxSide, -Bitmap::kMaxSide, Bitmap::kMaxSide, Bitmap::kMaxSide});
    if (IsEmpty(box)) return Checked(cairo_region_create());
    constexpr int kBandRows = 64;
    std::vector<cairo_rectangle_int_t> runs;
    // A box 150 rows high is done in bands of 64, 64 and 22 rows. The trace function runs once per
    // band, so it must make the same path each time.
    for (int bandTop = box.top; bandTop < box.bottom; bandTop += kBandRows) {
        const int rows = std::min(kBandRows, box.bottom - bandTop);
        SurfacePtr mask(cairo_image_surface_create(CAIRO_FORMAT_A8, box.width(), rows));
        ContextPtr cr(cairo_create(mask.get()));
        cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_NONE);
        cairo_set_fill_rule(cr.get(), rule);
        // Moves the band's top left corner to the mask's origin, so trace can use region
        // coordinates; what falls outside the mask is clipped.
        cairo_translate(cr.get(), -box.left, -bandTop);
        trace(cr.get());
        cairo_fill(cr.get());
        cr.reset();
        cairo_surface_flush(mask.get());
        // A surface in error has no pixels to read, so this check must come before the data
        // pointer is used.
        if (cairo_surface_status(mask.get()) != CAIRO_STATUS_SUCCESS) throw std::bad_alloc();

        const unsigned char* data = cairo_image_surface_get_data(mask.get());
        const int stride = cairo_image_surface_get_stride(mask.get());
        for (int y = 0; y < rows; ++y) {
            const unsigned char* row = data + std::ptrdiff_t(y) * stride;
            for (int x = 0; x < box.width();) {
                if (row[x] == 0) {
                    ++x;
                    continue;
                }
                const int start = x;
                while (x < box.width() && row[x] != 0)
                    ++x;
                // With box.left 10, a row of 0 1 1 0 1 gives a run at 11 of width 2 and one at 14
                // of width 1.
                runs.push_back({box.left + start, bandTop + y, x - start, 1});
            }
        }
    }
    // Cairo joins equal runs on neighbouring rows into taller rectangles. With no runs the region
    // is empty.
    return Checked(cairo_region_create_rectangles(runs.data(), int(runs.size())));
}

// Point coordinates are kept well inside int, so that sums and offsets cannot overflow.
constexpr int kCoordinateLimit = 1 << 22;

int Bounded(int v) {
    return std::clamp(v, -kCoordinateLimit, kCoordinateLimit);
}

}  // namespace

Region::Region() : region_(Checked(cairo_region_create())) {}

Region::Region(const RECT& r) {
    const cairo_rectangle_int_t rect = ToCairo(r);
    // The gdi:: prefix is needed because the member IsEmpty hides the free function.
    region_ =
        Checked(gdi::IsEmpty(r) ? cairo_region_create() : cairo_region_create_rectangle(&rect));
}

Region::Region(const Region& other) : region_(Checked(cairo_region_copy(other.region_.get()))) {}

Region& Region::operator=(const Region& other) {
    // The copy is made and checked first, so if it throws, this region keeps its old pixels.
    if (this != &other) region_ = Checked(cairo_region_copy(other.region_.get()));
    return *this;
}

Region Region::RoundRect(const RECT& r, int ellipseWidth, int ellipseHeight) {
    const RECT box{Bounded(r.left), Bounded(r.top), Bounded(r.right), Bounded(r.bottom)};
    if (gdi::IsEmpty(box)) return Region();
    // The arguments are full diameters, halved here into radii: a width of 300 on a box 100 wide
    // gives rx 50. A zero or negative size gives radius 0, and the plain rectangle is returned.
    const double rx = std::clamp(ellipseWidth, 0, box.width()) / 2.0;
    const double ry = std::clamp(ellipseHeight, 0, box.height()) / 2.0;
    if (rx <= 0 || ry <= 0) return Region(box);
    return Region(Rasterise(box, CAIRO_FILL_RULE_WINDING, [&](cairo_t* cr) {
        detail::RoundRectPath(cr, box.left, box.top, box.right, box.bottom, rx, ry);
    }));
}

Region Region::Polygon(std::span<const POINT> points, PolyFillMode mode) {
    if (points.size() < 3) return Region();
    // Starts inside out, so that the first point sets all four sides. The largest coordinates
    // serve as exclusive edges: for x from 0 to 10, column 10 has its centre at 10.5, outside the
    // shape.
    RECT box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (const POINT& p : points) {
        box.left = std::min(box.left, Bounded(p.x));
        box.top = std::min(box.top, Bounded(p.y));
        box.right = std::max(box.right, Bounded(p.x));
        box.bottom = std::max(box.bottom, Bounded(p.y));
    }
    const auto rule = mode == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD;
    return Region(Rasterise(box, rule, [&](cairo_t* cr) {
        // The path uses the same bounded points as the box, or the two could disagree for far
        // coordinates.
        cairo_move_to(cr, Bounded(points[0].x), Bounded(points[0].y));
        for (const POINT& p : points.subspan(1))
            cairo_line_to(cr, Bounded(p.x), Bounded(p.y));
        cairo_close_path(cr);
    }));
}

Region Region::FromRects(std::span<const RECT> rects) {
    std::vector<cairo_rectangle_int_t> list;
    list.reserve(rects.size());
    for (const RECT& r : rects) {
        if (!gdi::IsEmpty(r)) list.push_back(ToCairo(r));
    }
    // Overlapping rectangles are merged by cairo, so the input may hold duplicates in any order.
    return Region(Checked(cairo_region_create_rectangles(list.data(), int(list.size()))));
}

RegionKind Region::Combine(const Region& a, const Region& b, CombineMode mode) {
    // Work on a copy of `a`, so that either argument may be this region itself.
    RegionPtr result = Checked(cairo_region_copy(a.region_.get()));
    cairo_status_t status = CAIRO_STATUS_SUCCESS;
    switch (mode) {
        case RGN_AND:
            status = cairo_region_intersect(result.get(), b.region_.get());
            break;
        case RGN_OR:
            status = cairo_region_union(result.get(), b.region_.get());
            break;
        case RGN_XOR:
            status = cairo_region_xor(result.get(), b.region_.get());
            break;
        case RGN_DIFF:
            status = cairo_region_subtract(result.get(), b.region_.get());
            break;
        case RGN_COPY:
            break;
        default:
            return ERROR_REGION;
    }
    if (status != CAIRO_STATUS_SUCCESS) return ERROR_REGION;
    // Reached only on success: after an unknown mode or a cairo error this region is unchanged.
    region_ = std::move(result);
    return Kind();
}

RegionKind Region::Kind() const {
    // Cairo keeps touching rectangles merged, so a count of one means the whole region is a single
    // rectangle.
    const int n = cairo_region_num_rectangles(region_.get());
    return n == 0 ? NULLREGION : n == 1 ? SIMPLEREGION : COMPLEXREGION;
}

bool Region::IsEmpty() const {
    return cairo_region_is_empty(region_.get());
}

bool Region::Contains(POINT p) const {
    return cairo_region_contains_point(region_.get(), p.x, p.y);
}

bool Region::Intersects(const RECT& r) const {
    if (gdi::IsEmpty(r)) return false;
    const cairo_rectangle_int_t rect = ToCairo(r);
    // Partial overlap counts as well as full containment.
    return cairo_region_contains_rectangle(region_.get(), &rect) != CAIRO_REGION_OVERLAP_OUT;
}

RECT Region::Box() const {
    if (IsEmpty()) return {};
    cairo_rectangle_int_t extents;
    cairo_region_get_extents(region_.get(), &extents);
    return FromCairo(extents);
}

std::vector<RECT> Region::Rects() const {
    const int n = cairo_region_num_rectangles(region_.get());
    std::vector<RECT> rects;
    rects.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(region_.get(), i, &r);
        rects.push_back(FromCairo(r));
    }
    return rects;
}

void Region::Offset(int dx, int dy) {
    cairo_region_translate(region_.get(), dx, dy);
}

// Compares the pixels covered, not the way the regions were built.
bool operator==(const Region& a, const Region& b) {
    return cairo_region_equal(a.region_.get(), b.region_.get());
}

}  // namespace vl::gdi
