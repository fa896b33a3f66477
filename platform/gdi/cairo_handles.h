// Owning handles for the cairo objects the module keeps (internal to the module).
#pragma once

#include <cairo.h>

#include <memory>

namespace vl::gdi::detail {

// Gives up one reference instead of freeing outright: a cairo context that draws on the surface,
// or uses it as its source, holds a reference of its own, so the surface lives on until that
// context lets go too.
struct SurfaceRelease {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextRelease {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
struct RegionRelease {
    void operator()(cairo_region_t* r) const { cairo_region_destroy(r); }
};
struct PatternRelease {
    void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};

using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceRelease>;
using ContextPtr = std::unique_ptr<cairo_t, ContextRelease>;
using RegionPtr = std::unique_ptr<cairo_region_t, RegionRelease>;
using PatternPtr = std::unique_ptr<cairo_pattern_t, PatternRelease>;

}  // namespace vl::gdi::detail
