/*
 * Paints layers onto a screen bitmap from bottom to top with one cairo context. For each layer the
 * visible area is first worked out as rectangles in screen coordinates; these become the clip, and
 * the content is painted through it, either straight from its surface or from a temporary copy
 * when it has a colour key. The screen stays locked throughout, a layer's content just while that
 * layer is painted.
 */
#include "platform/gdi/compositor.h"

#include <vector>

#include "platform/gdi/pixels.h"

namespace vl::gdi {

namespace {

using detail::ContextPtr;
using detail::kRgbMask;
using detail::PixelOf;
using detail::SurfacePtr;

// The part of a layer that shows, in screen coordinates.
std::vector<RECT> VisibleRects(const Layer& layer, const RECT& screen) {
    Region visible = layer.shape ? *layer.shape : Region(layer.content->bounds());
    if (layer.shape) visible.Combine(visible, Region(layer.content->bounds()), RGN_AND);
    // Up to here the region is in the content's coordinates; it has to be moved before it can be
    // cut to the screen.
    visible.Offset(layer.position.x, layer.position.y);
    visible.Combine(visible, Region(screen), RGN_AND);
    return visible.Rects();
}

// A keyed layer's visible box as an image whose key-coloured pixels are transparent, so that
// it blends through the same path as every other layer.
SurfacePtr KeyedCopy(const Bitmap& content, const RECT& box, COLORREF key) {
    SurfacePtr copy(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, box.width(), box.height()));
    const std::uint32_t keyPixel = PixelOf(key);
    content.BeginDirect();
    auto* data = cairo_image_surface_get_data(copy.get());
    const int stride = cairo_image_surface_get_stride(copy.get());
    for (int y = 0; y < box.height(); ++y) {
        const std::uint32_t* from = content.Row(box.top + y) + box.left;
        auto* to = reinterpret_cast<std::uint32_t*>(data + std::ptrdiff_t(y) * stride);
        for (int x = 0; x < box.width(); ++x) {
            const std::uint32_t pixel = from[x] & kRgbMask;
            // A key pixel becomes fully transparent; others get alpha 255, for which the
            // premultiplied colour ARGB32 expects equals the plain colour.
            to[x] = pixel == keyPixel ? 0 : pixel | 0xFF000000u;
        }
    }
    cairo_surface_mark_dirty(copy.get());
    return copy;
}

}  // namespace

void Compose(Bitmap& screen, std::span<const Layer> bottomToTop) {
    const auto screenLock = screen.Lock();
    ContextPtr cr(cairo_create(screen.surface()));
    for (const Layer& layer : bottomToTop) {
        if (!layer.content || (layer.alpha && *layer.alpha == 0)) continue;
        const std::vector<RECT> rects = VisibleRects(layer, screen.bounds());
        if (rects.empty()) continue;

        const auto contentLock = layer.content->Lock();
        // cairo_clip can only narrow the current clip, so without this save and the restore below
        // each layer would also be cut to the ones before it.
        cairo_save(cr.get());
        for (const RECT& r : rects)
            cairo_rectangle(cr.get(), r.left, r.top, r.width(), r.height());
        cairo_clip(cr.get());
        SurfacePtr keyed;
        if (layer.colourKey) {
            // Only the content's part inside the screen is copied.
            const RECT box =
                Intersect(layer.content->bounds(),
                          Offset(screen.bounds(), -layer.position.x, -layer.position.y));
            keyed = KeyedCopy(*layer.content, box, *layer.colourKey);
            // The copy starts at the box's corner, not the content's. With the layer at x = -30,
            // box.left is 30 and the copy is placed at screen x 0.
            cairo_set_source_surface(cr.get(), keyed.get(), layer.position.x + box.left,
                                     layer.position.y + box.top);
        } else {
            cairo_set_source_surface(cr.get(), layer.content->surface(), layer.position.x,
                                     layer.position.y);
        }
        if (layer.alpha && *layer.alpha < 255) {
            cairo_paint_with_alpha(cr.get(), *layer.alpha / 255.0);
        } else {
            cairo_paint(cr.get());
        }
        cairo_restore(cr.get());
    }
    cr.reset();
}

}  // namespace vl::gdi
