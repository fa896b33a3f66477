// Images: decoded pictures whose pixels carry alpha (the frames of a GIF with a transparent
// colour, icons and cursors with their masks, PNG files). Device contexts draw them over what is
// there (DC::DrawImage); nobody draws into them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "platform/base/colour.h"
#include "platform/gdi/cairo_handles.h"
#include "platform/gdi/geometry.h"

namespace vl::gdi {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

class Image {
public:
    // A fully transparent image (sizes as Bitmap takes them).
    Image(int width, int height);
    Image(Image&&) noexcept = default;
    Image& operator=(Image&&) noexcept = default;
    Image Clone() const;
    // An image from straight-alpha pixels, row after row (a short span gives a transparent image).
    static Image FromPixels(int width, int height, std::span<const Rgba> pixels);

    int width() const { return width_; }
    int height() const { return height_; }
    SIZE size() const { return {width_, height_}; }

    // One pixel with straight (not premultiplied) alpha; all zero outside the image.
    Rgba At(int x, int y) const;
    void Set(int x, int y, Rgba pixel);

    bool SaveAsPng(const std::filesystem::path& path) const;

    // For the module's drawing code.
    cairo_surface_t* surface() const { return surface_.get(); }

private:
    detail::SurfacePtr surface_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace vl::gdi
