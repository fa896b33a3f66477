/*
 * Draws the wizard's two pictures pixel by pixel, so no image files are needed. Each function
 * fills an image from a colour gradient made by Mix, lets later shapes replace earlier pixels, and
 * hands the image over as a picture.
 */
#include "setup/FirstRun/WizardPictures.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/gdi/image.h"

namespace vl::firstrun {
namespace {

// Gives a at t = 0 and b at t = 1, always opaque; t must stay within 0 to 1, or a channel could
// leave its byte. Halfway from 255 to 168 is 211.5, rounded to 212.
gdi::Rgba Mix(gdi::Rgba a, gdi::Rgba b, double t) {
    const auto mix = [t](std::uint8_t x, std::uint8_t y) {
        return static_cast<std::uint8_t>(std::lround(x + (y - x) * t));
    };
    return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), 255};
}

}  // namespace

forms::Picture BannerPicture() {
    constexpr int kWidth = 402, kHeight = 53;
    constexpr gdi::Rgba kLeft{255, 255, 255, 255}, kRight{168, 196, 232, 255};
    constexpr gdi::Rgba kWave{70, 110, 190, 255};
    auto image = std::make_shared<gdi::Image>(kWidth, kHeight);
    for (int x = 0; x < kWidth; ++x) {
        // Divided by kWidth - 1, so that the last column reaches exactly 1.
        const double t = static_cast<double>(x) / (kWidth - 1);
        // A sound wave across the right half, growing towards the edge.
        const double amplitude = t < 0.5 ? 0 : (t - 0.5) * 2 * 16;
        // The swing grows to 16 around the middle at 26.5, so the wave stays between 10.5 and
        // 42.5, inside the 53 rows.
        const double wave = kHeight / 2.0 + amplitude * std::sin(x / 5.0);
        for (int y = 0; y < kHeight; ++y) {
            gdi::Rgba pixel = Mix(kLeft, kRight, t);
            // Fades in from the left, so that it has no edge on the window's background.
            pixel.a = static_cast<std::uint8_t>(std::lround(std::min(1.0, t * 3) * 255));
            if (amplitude > 0 && std::abs(y - wave) < 1.2) pixel = kWave;
            image->Set(x, y, pixel);
        }
    }
    return forms::PictureOfImage(std::move(image));
}

forms::Picture ClosingPicture() {
    constexpr int kWidth = 381, kHeight = 222, kTaskbar = 22;
    constexpr gdi::Rgba kTop{58, 110, 165, 255}, kBottom{140, 180, 220, 255};
    constexpr gdi::Rgba kBar{212, 208, 200, 255}, kBorder{64, 64, 64, 255};
    constexpr gdi::Rgba kIcon{255, 215, 0, 255};
    auto image = std::make_shared<gdi::Image>(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // The tests below run from back to front: bar over gradient, icon over bar, border
            // over all. The icon covers columns 351 to 362 and rows 205 to 216, inside the bar
            // that starts at row 200.
            gdi::Rgba pixel = Mix(kTop, kBottom, static_cast<double>(y) / kHeight);
            if (y >= kHeight - kTaskbar) pixel = kBar;
            // The program's icon in the notification area, at the taskbar's right end.
            const int iconX = kWidth - 30, iconY = kHeight - kTaskbar + 5;
            if (x >= iconX && x < iconX + 12 && y >= iconY && y < iconY + 12) pixel = kIcon;
            if (x == 0 || y == 0 || x == kWidth - 1 || y == kHeight - 1) pixel = kBorder;
            image->Set(x, y, pixel);
        }
    }
    return forms::PictureOfImage(std::move(image));
}

}  // namespace vl::firstrun
