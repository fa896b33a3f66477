// Bitmaps: rectangles of opaque 24-bit pixels that device contexts draw into. A window's surface,
// a picture box's drawing and a memory context's bitmap are all bitmaps; the compositor puts them
// together into the screen, and any of them can be saved as a PNG file.
//
// A bitmap is not thread-safe: one thread draws into it at a time (windows are drawn on their
// own user-interface thread).
#pragma once

#include <cstdint>
#include <filesystem>

#include "platform/base/colour.h"
#include "platform/gdi/cairo_handles.h"
#include "platform/gdi/geometry.h"

namespace vl::gdi {

// The colour GetPixel answers for a point it cannot read.
constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;

class Bitmap {
public:
    // The largest side a bitmap can have; larger sizes are cut to it, negative ones are 0.
    static constexpr int kMaxSide = 32767;

    // A bitmap of the given size, every pixel `fill` (black by default, as a new bitmap of the
    // platform is).
    Bitmap(int width, int height, COLORREF fill = RGB(0, 0, 0));
    Bitmap(Bitmap&&) noexcept = default;
    Bitmap& operator=(Bitmap&&) noexcept = default;
    // Copies are made on purpose only.
    Bitmap Clone() const;

    int width() const { return width_; }
    int height() const { return height_; }
    SIZE size() const { return {width_, height_}; }
    RECT bounds() const { return {0, 0, width_, height_}; }

    // The colour of one pixel, CLR_INVALID outside the bitmap.
    COLORREF Pixel(int x, int y) const;
    // Writes one pixel; nothing outside the bitmap.
    void SetPixel(int x, int y, COLORREF colour);
    // Every pixel of `r` (cut to the bitmap) becomes `colour`.
    void Fill(const RECT& r, COLORREF colour);

    // Whether both have the same size and pixels.
    bool SamePixels(const Bitmap& other) const;

    // Writes the bitmap as a PNG file; false (and nothing half-written left under `path`) when
    // it cannot be written.
    bool SaveAsPng(const std::filesystem::path& path) const;

    // For the module's drawing code: the cairo surface and direct rows. Code that writes rows
    // calls BeginDirect first and EndDirect afterwards, so cairo sees the change.
    cairo_surface_t* surface() const { return surface_.get(); }
    std::uint32_t* Row(int y);
    const std::uint32_t* Row(int y) const;
    void BeginDirect() const;
    void EndDirect();

private:
    detail::SurfacePtr surface_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace vl::gdi
