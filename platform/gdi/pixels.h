// Pixel words of the module's surfaces (internal). Opaque surfaces hold 0x00RRGGBB per pixel in
// native byte order (cairo's 24-bit format); colours of the API are COLORREFs, 0x00BBGGRR.
#pragma once

#include <cstdint>

#include "platform/base/colour.h"

namespace vl::gdi::detail {

constexpr std::uint32_t kRgbMask = 0x00FFFFFFu;

constexpr std::uint32_t PixelOf(COLORREF c) {
    return std::uint32_t(GetRValue(c)) << 16 | std::uint32_t(GetGValue(c)) << 8 | GetBValue(c);
}

constexpr COLORREF ColourOf(std::uint32_t pixel) {
    return RGB(std::uint8_t(pixel >> 16), std::uint8_t(pixel >> 8), std::uint8_t(pixel));
}

}  // namespace vl::gdi::detail
