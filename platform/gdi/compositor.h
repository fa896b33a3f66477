// The screen as the user sees it: window surfaces laid over each other in z-order, each cut to
// its window region and blended by its layered-window attributes. Nothing here needs a display;
// the result is a bitmap that can be saved as a PNG and tested pixel by pixel.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "platform/base/colour.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/geometry.h"
#include "platform/gdi/region.h"

namespace vl::gdi {

struct Layer {
    std::shared_ptr<const Bitmap> content;
    POINT position{};  // the screen point where the content's top-left pixel goes
    // The window region, in the content's coordinates: only these pixels are shown.
    std::optional<Region> shape = std::nullopt;
    // A layered window's constant alpha (0 invisible, 255 opaque) ...
    std::optional<std::uint8_t> alpha = std::nullopt;
    // ... and its colour key: pixels of exactly this colour are not shown.
    std::optional<COLORREF> colourKey = std::nullopt;
};

// Lays the layers over what `screen` holds, the first one at the bottom.
void Compose(Bitmap& screen, std::span<const Layer> bottomToTop);

}  // namespace vl::gdi
