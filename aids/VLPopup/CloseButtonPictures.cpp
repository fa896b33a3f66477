/*
 * Paints both button faces pixel by pixel from one routine, each once on its first request; later
 * calls return the kept picture.
 */
#include "aids/VLPopup/CloseButtonPictures.h"

#include <cstdlib>
#include <memory>

#include "platform/gdi/image.h"

namespace vl::vlpopup {
namespace {

constexpr int kSize = 16;
constexpr gdi::Rgba kFace{212, 208, 200, 255};
constexpr gdi::Rgba kLight{255, 255, 255, 255};
constexpr gdi::Rgba kShadow{128, 128, 128, 255};
constexpr gdi::Rgba kCross{0, 0, 0, 255};

forms::Picture DrawButton(bool pressed) {
    auto image = std::make_shared<gdi::Image>(kSize, kSize);
    const int shift = pressed ? 1 : 0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const bool topLeft = x == 0 || y == 0;
            const bool bottomRight = x == kSize - 1 || y == kSize - 1;
            gdi::Rgba pixel = kFace;
            if (topLeft) pixel = pressed ? kShadow : kLight;
            // This test comes second, so it wins in the corners both edges share: released, pixel
            // (15, 0) ends as shadow, not light.
            if (bottomRight) pixel = pressed ? kLight : kShadow;
            const int cx = x - shift, cy = y - shift;
            // Two crossing diagonals, each three pixels wide, inside the square 4 to 11. Released,
            // (5, 6) differs by 1 and (5, 10) sums to 15, so both are dark; pressed, (6, 7) gives
            // the same cx and cy as (5, 6).
            const bool inCross = cx >= 4 && cx <= 11 && cy >= 4 && cy <= 11 &&
                                 (std::abs(cx - cy) <= 1 || std::abs(cx + cy - 15) <= 1);
            if (inCross && !topLeft && !bottomRight) pixel = kCross;
            image->Set(x, y, pixel);
        }
    }
    return forms::PictureOfImage(std::move(image));
}

}  // namespace

forms::Picture CloseButtonReleased() {
    static const forms::Picture picture = DrawButton(false);
    return picture;
}

forms::Picture CloseButtonPressed() {
    static const forms::Picture picture = DrawButton(true);
    return picture;
}

}  // namespace vl::vlpopup
