/*
 * Keeps pixels in a cairo RGB24 image surface that is reached in two ways: by cairo drawing on the
 * surface, and by direct access to its 32-bit rows. Direct access starts with BeginDirect, which
 * flushes cairo's pending drawing, and after writing ends with EndDirect, which tells cairo that
 * the memory changed. The pixel calls take the recursive lock first, so a caller that already
 * holds it can still use them.
 */
#include "platform/gdi/bitmap.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/gdi/pixels.h"
#include "platform/gdi/png_file.h"

namespace vl::gdi {

namespace {

int ClampSide(int side) {
    return std::clamp(side, 0, Bitmap::kMaxSide);
}

}  // namespace

Bitmap::Bitmap(int width, int height, COLORREF fill)
    : width_(ClampSide(width)), height_(ClampSide(height)) {
    surface_.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_));
    // Cairo reports a failed creation through the surface's status, not through a null pointer, so
    // the status is checked before Fill writes to the memory.
    if (cairo_surface_status(surface_.get()) != CAIRO_STATUS_SUCCESS) throw std::bad_alloc();
    Fill(bounds(), fill);
}

Bitmap Bitmap::Clone() const {
    const auto lock = Lock();
    Bitmap copy(width_, height_);
    BeginDirect();
    copy.BeginDirect();
    for (int y = 0; y < height_; ++y) {
        std::memcpy(copy.Row(y), Row(y), std::size_t(width_) * sizeof(std::uint32_t));
    }
    copy.EndDirect();
    return copy;
}

std::uint32_t* Bitmap::Row(int y) {
    auto* data = cairo_image_surface_get_data(surface_.get());
    // The stride counts bytes and may exceed width * 4, so it is applied to the byte pointer
    // before the cast.
    return reinterpret_cast<std::uint32_t*>(
        data + std::ptrdiff_t(y) * cairo_image_surface_get_stride(surface_.get()));
}

const std::uint32_t* Bitmap::Row(int y) const {
    return const_cast<Bitmap*>(this)->Row(y);
}

void Bitmap::BeginDirect() const {
    cairo_surface_flush(surface_.get());
}

void Bitmap::EndDirect() {
    cairo_surface_mark_dirty(surface_.get());
}

COLORREF Bitmap::Pixel(int x, int y) const {
    const auto lock = Lock();
    if (!bounds().Contains({x, y})) return CLR_INVALID;
    BeginDirect();
    return detail::ColourOf(Row(y)[x]);
}

void Bitmap::SetPixel(int x, int y, COLORREF colour) {
    const auto lock = Lock();
    if (!bounds().Contains({x, y})) return;
    BeginDirect();
    Row(y)[x] = detail::PixelOf(colour);
    EndDirect();
}

void Bitmap::Fill(const RECT& r, COLORREF colour) {
    const auto lock = Lock();
    const RECT area = Intersect(r, bounds());
    if (IsEmpty(area)) return;
    const std::uint32_t pixel = detail::PixelOf(colour);
    BeginDirect();
    for (int y = area.top; y < area.bottom; ++y) {
        std::fill(Row(y) + area.left, Row(y) + area.right, pixel);
    }
    EndDirect();
}

bool Bitmap::SamePixels(const Bitmap& other) const {
    const auto lock = Lock();
    const auto otherLock = other.Lock();
    if (size() != other.size()) return false;
    BeginDirect();
    other.BeginDirect();
    for (int y = 0; y < height_; ++y) {
        const std::uint32_t* a = Row(y);
        const std::uint32_t* b = other.Row(y);
        for (int x = 0; x < width_; ++x) {
            // The top byte of an RGB24 pixel is unused and may differ between equal colours, so
            // the mask leaves it out.
            if ((a[x] ^ b[x]) & detail::kRgbMask) return false;
        }
    }
    return true;
}

bool Bitmap::SaveAsPng(const std::filesystem::path& path) const {
    const auto lock = Lock();
    return detail::WritePng(surface_.get(), path);
}

}  // namespace vl::gdi
