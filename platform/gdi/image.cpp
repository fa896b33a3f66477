/*
 * Keeps pictures in cairo ARGB32 surfaces, whose colours are premultiplied, while callers see
 * straight-alpha Rgba values. FromPixels and Set convert on the way in through Packed, and At
 * converts back. Code here that reaches the pixel memory directly flushes the surface first, and
 * marks it dirty after writing, so that cairo and the direct access see each other's changes.
 */
#include "platform/gdi/image.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/png_file.h"

namespace vl::gdi {

namespace {

// The stride counts bytes, so the row is found on the byte pointer before the cast, and x then
// steps in whole pixels. Nothing is checked here: callers keep x and y inside the surface.
std::uint32_t* PixelAddress(cairo_surface_t* s, int x, int y) {
    auto* data = cairo_image_surface_get_data(s);
    return reinterpret_cast<std::uint32_t*>(data +
                                            std::ptrdiff_t(y) * cairo_image_surface_get_stride(s)) +
           x;
}

// Adding 127 rounds to the nearest value: 200 at alpha 128 is (25600 + 127) / 255 = 100.
std::uint8_t Premultiply(std::uint8_t c, std::uint8_t a) {
    return std::uint8_t((c * a + 127) / 255);
}

// Alpha 0 keeps no colour to recover. Rounding makes the way back inexact: 100 at alpha 128 gives
// (25500 + 64) / 128 = 199, not the 200 that went in. The cap holds a colour above its alpha to
// 255.
std::uint8_t Unpremultiply(std::uint8_t c, std::uint8_t a) {
    return a == 0 ? 0 : std::uint8_t(std::min(255, (c * 255 + a / 2) / a));
}

// cairo's pixel word: premultiplied colour under the alpha byte.
std::uint32_t Packed(Rgba p) {
    return std::uint32_t(p.a) << 24 | std::uint32_t(Premultiply(p.r, p.a)) << 16 |
           std::uint32_t(Premultiply(p.g, p.a)) << 8 | Premultiply(p.b, p.a);
}

}  // namespace

Image::Image(int width, int height)
    : width_(std::clamp(width, 0, Bitmap::kMaxSide)),
      height_(std::clamp(height, 0, Bitmap::kMaxSide)) {
    // A new image surface is cleared to transparent black.
    surface_.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_));
    // cairo reports failure through an error surface, not a null pointer, so the status has to be
    // asked.
    if (cairo_surface_status(surface_.get()) != CAIRO_STATUS_SUCCESS) throw std::bad_alloc();
}

// An Image moves but does not copy, so a second one with the same pixels has to be asked for here.
Image Image::Clone() const {
    Image copy(width_, height_);
    cairo_surface_flush(surface_.get());
    for (int y = 0; y < height_; ++y) {
        std::memcpy(PixelAddress(copy.surface(), 0, y), PixelAddress(surface_.get(), 0, y),
                    std::size_t(width_) * 4);
    }
    cairo_surface_mark_dirty(copy.surface());
    return copy;
}

Rgba Image::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
    cairo_surface_flush(surface_.get());
    const std::uint32_t p = *PixelAddress(surface_.get(), x, y);
    const auto a = std::uint8_t(p >> 24);
    return {Unpremultiply(std::uint8_t(p >> 16), a), Unpremultiply(std::uint8_t(p >> 8), a),
            Unpremultiply(std::uint8_t(p), a), a};
}

Image Image::FromPixels(int width, int height, std::span<const Rgba> pixels) {
    Image image(width, height);
    if (pixels.size() < std::size_t(image.width_) * std::size_t(image.height_)) return image;
    cairo_surface_flush(image.surface());
    for (int y = 0; y < image.height_; ++y) {
        std::uint32_t* row = PixelAddress(image.surface(), 0, y);
        const Rgba* from = pixels.data() + std::size_t(y) * std::size_t(width);
        for (int x = 0; x < image.width_; ++x)
            row[x] = Packed(from[x]);
    }
    cairo_surface_mark_dirty(image.surface());
    return image;
}

void Image::Set(int x, int y, Rgba pixel) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    // Each call pays for a flush and a dirty mark; FromPixels does both once for a whole picture.
    cairo_surface_flush(surface_.get());
    *PixelAddress(surface_.get(), x, y) = Packed(pixel);
    cairo_surface_mark_dirty(surface_.get());
}

bool Image::SaveAsPng(const std::filesystem::path& path) const {
    return detail::WritePng(surface_.get(), path);
}

}  // namespace vl::gdi
