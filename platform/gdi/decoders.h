// The decoders behind DecodePicture (internal).
#pragma once

#include <cstdint>
#include <span>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/picture.h"

namespace vl::gdi::detail {

PictureResult DecodeGif(std::span<const std::uint8_t> bytes);
// PNG, BMP, ICO and CUR.
PictureResult DecodeWithPixbuf(std::span<const std::uint8_t> bytes, PictureFormat format);

// Whether a picture of this size may be decoded: each side within what an image holds, and no
// more pixels than the limit.
inline bool WithinLimits(std::int64_t width, std::int64_t height) {
    return width <= Bitmap::kMaxSide && height <= Bitmap::kMaxSide &&
           width * height <= kMaxPicturePixels;
}

inline PictureFailure Failed(PictureError error, std::string detail) {
    return PictureFailure{error, std::move(detail)};
}

}  // namespace vl::gdi::detail
