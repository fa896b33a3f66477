// The screen composed from window surfaces: z-order, window regions, constant alpha, colour key.
#include <gtest/gtest.h>

#include <memory>

#include "platform/gdi/compositor.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/tests/review.h"

namespace vl::gdi::testing::compositor {
namespace {

// These tests build a small screen bitmap, fill it with a background colour, let Compose draw an
// array of layers onto it and read single pixels back. A layer holds a surface and its place on
// the screen, then optionally a region, an alpha and a colour key. The fill has to come before
// Compose, because the expected colour of an uncovered pixel is the one the fill left there.
// Blended colours are compared within 1 to allow for rounding.
constexpr COLORREF kDesktop = RGB(0, 128, 128);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

std::shared_ptr<const Bitmap> Surface(int width, int height, COLORREF fill) {
    return std::make_shared<Bitmap>(width, height, fill);
}

TEST(Compositor, LaterLayersCoverEarlierOnesAndTheDesktopShowsElsewhere) {
    Bitmap screen(60, 40);
    const Layer layers[] = {
        {Surface(30, 20, kRed), {5, 5}},
        {Surface(30, 20, kBlue), {20, 15}},
        {Surface(30, 20, kWhite), {50, 30}},  // partly off the screen
    };
    // Red covers (5,5) to (34,24), blue (20,15) to (49,34), and white starts at (50,30) and runs
    // off the screen. So (25,20) lies in both red and blue, and (49,34) is blue's last pixel.
    screen.Fill(screen.bounds(), kDesktop);
    Compose(screen, layers);
    SaveForReview(screen, "compose_z_order");
    EXPECT_EQ(screen.Pixel(0, 0), kDesktop);
    EXPECT_EQ(screen.Pixel(10, 10), kRed);
    EXPECT_EQ(screen.Pixel(25, 20), kBlue) << "the later window is on top";
    EXPECT_EQ(screen.Pixel(59, 39), kWhite);
    EXPECT_EQ(screen.Pixel(49, 34), kBlue);
    EXPECT_EQ(screen.Pixel(49, 39), kDesktop);
}

TEST(Compositor, ARoundRectangleRegionCutsTheWindowsCorners) {
    auto window = std::make_shared<Bitmap>(40, 30, kRed);
    Bitmap screen(60, 50);
    // The region is in the window's own coordinates: its corner (0,0) is the screen's (10,10), and
    // (39,29) is (49,39).
    const Layer layers[] = {{window, {10, 10}, Region::RoundRect({0, 0, 40, 30}, 20, 20)}};
    screen.Fill(screen.bounds(), kDesktop);
    Compose(screen, layers);
    SaveForReview(screen, "compose_round_region");
    EXPECT_EQ(screen.Pixel(10, 10), kDesktop) << "the window's corner pixel is cut away";
    EXPECT_EQ(screen.Pixel(49, 39), kDesktop);
    EXPECT_EQ(screen.Pixel(30, 10), kRed) << "the middle of the top edge stays";
    EXPECT_EQ(screen.Pixel(10, 25), kRed) << "the middle of the left edge stays";
    EXPECT_EQ(screen.Pixel(30, 25), kRed);
}

TEST(Compositor, ALayeredWindowAtAlpha128BlendsWithWhatIsUnderIt) {
    Bitmap screen(40, 20);
    const Layer layers[] = {
        {Surface(20, 20, kWhite), {0, 0}},
        {Surface(40, 10, kBlack), {0, 5}, std::nullopt, std::uint8_t(128)},
    };
    screen.Fill(screen.bounds(), RGB(0, 0, 200));
    Compose(screen, layers);
    SaveForReview(screen, "compose_alpha");
    const COLORREF overWhite = screen.Pixel(10, 8);
    const COLORREF overDesktop = screen.Pixel(30, 8);
    // Black at 128 of 255 leaves 127/255 of what is below: 255 becomes 127, and the desktop's blue
    // of 200 becomes about 100.
    EXPECT_NEAR(GetRValue(overWhite), 127, 1);
    EXPECT_NEAR(GetGValue(overWhite), 127, 1);
    EXPECT_NEAR(GetBValue(overDesktop), 100, 1);
    EXPECT_EQ(GetRValue(overDesktop), 0);
    EXPECT_EQ(screen.Pixel(10, 2), kWhite) << "outside the layered window";

    // An alpha of 0 hides the layer, whereas std::nullopt draws it opaque.
    const Layer invisible[] = {{Surface(40, 20, kBlack), {0, 0}, std::nullopt, std::uint8_t(0)}};
    screen.Fill(screen.bounds(), kDesktop);
    Compose(screen, invisible);
    EXPECT_EQ(screen.Pixel(5, 5), kDesktop) << "alpha 0 shows nothing";
}

TEST(Compositor, TheColourKeyMakesItsPixelsTransparentAlsoUnderAlpha) {
    auto mask = std::make_shared<Bitmap>(20, 20, kBlack);
    DC dc(mask);
    dc.FillRect({5, 5, 15, 15}, Brush::Solid(kRed));
    Bitmap screen(20, 20);
    const Layer keyed[] = {{mask, {0, 0}, std::nullopt, std::nullopt, kBlack}};
    screen.Fill(screen.bounds(), kWhite);
    Compose(screen, keyed);
    EXPECT_EQ(screen.Pixel(1, 1), kWhite);
    EXPECT_EQ(screen.Pixel(10, 10), kRed);

    // With both set, keyed pixels must stay exactly white; blending them too would give a grey
    // near 127. Red over white keeps red at 255 and lets 127 of the green through.
    const Layer both[] = {{mask, {0, 0}, std::nullopt, std::uint8_t(128), kBlack}};
    screen.Fill(screen.bounds(), kWhite);
    Compose(screen, both);
    SaveForReview(screen, "compose_colour_key");
    EXPECT_EQ(screen.Pixel(1, 1), kWhite);
    EXPECT_NEAR(GetGValue(screen.Pixel(10, 10)), 127, 1);
    EXPECT_EQ(GetRValue(screen.Pixel(10, 10)), 255);
}

}  // namespace
}  // namespace vl::gdi::testing::compositor
