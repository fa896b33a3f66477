// Paths of the module's curved shapes (internal).
#pragma once

#include <cairo.h>

namespace vl::gdi::detail {

// A rectangle from (left, top) to (right, bottom) whose corners are quarter ellipses of radii
// rx and ry, as one closed sub-path.
inline void RoundRectPath(cairo_t* cr, double left, double top, double right, double bottom,
                          double rx, double ry) {
    constexpr double kPi = 3.14159265358979323846;
    auto corner = [&](double cx, double cy, double from, double to) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, from, to);
        cairo_restore(cr);
    };
    cairo_new_sub_path(cr);
    corner(right - rx, top + ry, -kPi / 2, 0);
    corner(right - rx, bottom - ry, 0, kPi / 2);
    corner(left + rx, bottom - ry, kPi / 2, kPi);
    corner(left + rx, top + ry, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

}  // namespace vl::gdi::detail
