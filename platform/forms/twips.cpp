/*
 * Converts between twips and pixels with the screen's separate horizontal and vertical ratios.
 */
#include "platform/forms/twips.h"

#include <cmath>

#include "platform/desktop/screen.h"

namespace vl::forms {

namespace {
// Divides as double so the fraction survives until rounding: at 15 twips per pixel, 22 gives 1 and
// 23 gives 2.
int RoundedQuotient(int twips, int perPixel) {
    return static_cast<int>(std::lround(static_cast<double>(twips) / perPixel));
}
}  // namespace

int TwipsToPixelsX(int twips) {
    return RoundedQuotient(twips, desktop::TwipsPerPixelX());
}
int TwipsToPixelsY(int twips) {
    return RoundedQuotient(twips, desktop::TwipsPerPixelY());
}
int PixelsToTwipsX(int pixels) {
    return pixels * desktop::TwipsPerPixelX();
}
int PixelsToTwipsY(int pixels) {
    return pixels * desktop::TwipsPerPixelY();
}

}  // namespace vl::forms
