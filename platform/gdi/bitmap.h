// Bitmaps: rectangles of opaque 24-bit pixels that device contexts draw into. A window's surface,
// a picture box's drawing and a memory context's bitmap are all bitmaps; the compositor puts them
// together into the screen, and any of them can be saved as a PNG file.
//
// Threads: a window's surface is drawn by its own thread, by another program drawing into the
// window through its device context, and read by the compositor. Every call here, and every
// drawing call of a context, holds the bitmap's lock for its duration, so each call is whole.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>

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

    // For the module's drawing code: the lock (recursive: the calls above take it again), the
    // cairo surface and direct rows. Code that writes rows calls BeginDirect first and EndDirect
    // afterwards, so cairo sees the change.
    std::unique_lock<std::recursive_mutex> Lock() const { return std::unique_lock(*mutex_); }
    std::recursive_mutex& mutex() const { return *mutex_; }
    cairo_surface_t* surface() const { return surface_.get(); }
    std::uint32_t* Row(int y);
    const std::uint32_t* Row(int y) const;
    void BeginDirect() const;
    void EndDirect();

private:
    std::unique_ptr<std::recursive_mutex> mutex_ = std::make_unique<std::recursive_mutex>();
    detail::SurfacePtr surface_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace vl::gdi
