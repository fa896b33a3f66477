// Lines, shapes, brushes, raster operations, blits and pixels of a device context.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/tests/review.h"

namespace vl::gdi::testing::drawing {
namespace {

// Each test draws through a DC into a bitmap it shares with that context, then reads the bitmap
// directly, so the checks don't depend on the context's own origin or clipping. The context
// carries the pen, brush, background and current position from one call to the next, which is why
// the order of the selecting calls matters. Small canvases allow whole sets of points to be
// compared exactly, while larger shapes are sampled at telling pixels.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGrey = RGB(128, 128, 128);

std::shared_ptr<Bitmap> Canvas(int width, int height, COLORREF fill = kWhite) {
    return std::make_shared<Bitmap>(width, height, fill);
}

// The points of the bitmap that have `colour`.
std::vector<POINT> PointsOf(const Bitmap& b, COLORREF colour) {
    std::vector<POINT> points;
    // Points come out row by row and left to right, whatever order they were drawn in, so expected
    // lists must be sorted that way. The leftwards line from (4,2) is therefore listed starting at
    // (2,2).
    for (int y = 0; y < b.height(); ++y) {
        for (int x = 0; x < b.width(); ++x) {
            if (b.Pixel(x, y) == colour) points.push_back({x, y});
        }
    }
    return points;
}

int CountOf(const Bitmap& b, COLORREF colour) {
    return int(PointsOf(b, colour).size());
}

TEST(Lines, OnePixelLinesLeaveOutTheirLastPoint) {
    struct Case {
        const char* rule;
        POINT from, to;
        std::vector<POINT> drawn;
    };
    const Case cases[] = {
        {"rightwards", {1, 1}, {4, 1}, {{1, 1}, {2, 1}, {3, 1}}},
        {"leftwards", {4, 2}, {1, 2}, {{2, 2}, {3, 2}, {4, 2}}},
        {"downwards", {0, 0}, {0, 3}, {{0, 0}, {0, 1}, {0, 2}}},
        {"diagonal", {0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}}},
        {"a line to its own start draws nothing", {2, 2}, {2, 2}, {}},
    };
    for (const Case& c : cases) {
        auto canvas = Canvas(6, 6);
        DC dc(canvas);
        dc.SelectPen({PS_SOLID, 1, kRed});
        dc.MoveToEx(c.from);
        dc.LineTo(c.to);
        EXPECT_EQ(PointsOf(*canvas, kRed), c.drawn) << c.rule;
        // The position moves to the end point even though that pixel is not drawn, so a following
        // line starts there and fills it in.
        EXPECT_EQ(dc.currentPosition(), c.to) << c.rule;
    }
}

TEST(Lines, DottedPenDrawsThreeOnThreeOffWithGapsInTheBackgroundWhenOpaque) {
    // The grey canvas tells three results apart: black for a dash, white for a gap painted in the
    // background colour, grey for a gap left alone.
    for (BkMode mode : {OPAQUE, TRANSPARENT}) {
        auto canvas = Canvas(12, 1, kGrey);
        DC dc(canvas);
        dc.SelectPen({PS_DOT, 1, kBlack});
        dc.SetBkColor(kWhite);
        dc.SetBkMode(mode);
        dc.MoveToEx({0, 0});
        dc.LineTo({12, 0});
        std::string seen;
        for (int x = 0; x < 12; ++x) {
            const COLORREF c = canvas->Pixel(x, 0);
            seen += c == kBlack ? 'x' : c == kWhite ? 'o' : '.';
        }
        EXPECT_EQ(seen, mode == OPAQUE ? "xxxoooxxxooo" : "xxx...xxx...");
    }
}

TEST(Lines, PolylineToCarriesTheDotsRoundCornersAndMovesTheCurrentPosition) {
    auto canvas = Canvas(8, 8);
    DC dc(canvas);
    dc.SelectPen({PS_DOT, 1, kBlack});
    dc.SetBkMode(TRANSPARENT);
    dc.MoveToEx({0, 0});
    const POINT points[] = {{4, 0}, {4, 4}};
    // The first segment leaves out its end, so the corner (4,0) is drawn by the second one and
    // counts as a single step. It is step 4, which falls in a gap.
    dc.PolylineTo(points);
    // Steps 0-2 on, 3-5 off, 6-7 on: (0..2,0) then (4,2) and (4,3) after the corner.
    EXPECT_EQ(PointsOf(*canvas, kBlack),
              (std::vector<POINT>{{0, 0}, {1, 0}, {2, 0}, {4, 2}, {4, 3}}));
    EXPECT_EQ(dc.currentPosition(), (POINT{4, 4}));
}

TEST(Lines, AWidePenCoversItsWidthAcrossTheLine) {
    auto canvas = Canvas(10, 10);
    DC dc(canvas);
    dc.SelectPen({PS_SOLID, 3, kBlue});
    dc.MoveToEx({2, 5});
    dc.LineTo({8, 5});
    // Three pixels centred on row 5 are rows 4 to 6. Column 5 is well away from both ends, so the
    // shape of the line's ends has no influence.
    for (int y : {4, 5, 6})
        EXPECT_EQ(canvas->Pixel(5, y), kBlue) << "row " << y;
    EXPECT_EQ(canvas->Pixel(5, 3), kWhite);
    EXPECT_EQ(canvas->Pixel(5, 7), kWhite);
}

TEST(Shapes, RectangleOutlinesItsOuterPixelsAndFillsTheRestWithTheBrush) {
    auto canvas = Canvas(8, 8);
    DC dc(canvas);
    dc.SelectPen({PS_SOLID, 1, kBlack});
    dc.SelectBrush(Brush::Solid(kRed));
    // This covers columns 1 to 5 and rows 1 to 4, 20 pixels in all: 14 in the ring and 6 inside.
    dc.Rectangle({1, 1, 6, 5});
    EXPECT_EQ(CountOf(*canvas, kBlack), 2 * 5 + 2 * 2);  // the ring of a 5 x 4 rectangle
    EXPECT_EQ(CountOf(*canvas, kRed), 3 * 2);
    EXPECT_EQ(canvas->Pixel(5, 4), kBlack);
    EXPECT_EQ(canvas->Pixel(6, 5), kWhite) << "right and bottom edges are outside";

    // The null pen still names black, so a pen that ignored its style would raise the count above
    // the 14 left by the first rectangle.
    dc.SelectPen({PS_NULL, 1, kBlack});
    dc.SelectBrush(Brush::Null());
    dc.Rectangle({0, 0, 8, 8});
    EXPECT_EQ(CountOf(*canvas, kBlack), 14) << "a null pen and brush draw nothing";
}

TEST(Shapes, RoundRectCutsItsCornersButKeepsItsEdgeMiddles) {
    auto canvas = Canvas(40, 30);
    DC dc(canvas);
    dc.SelectPen({PS_SOLID, 1, kBlack});
    dc.SelectBrush(Brush::Solid(kRed));
    dc.RoundRect({0, 0, 40, 30}, 16, 16);
    SaveForReview(*canvas, "round_rect");
    EXPECT_EQ(canvas->Pixel(0, 0), kWhite);
    // (39,29) is the last pixel inside the rectangle, so it is white because of the rounding and
    // not because of the excluded edges.
    EXPECT_EQ(canvas->Pixel(39, 29), kWhite);
    EXPECT_EQ(canvas->Pixel(20, 0), kBlack);
    EXPECT_EQ(canvas->Pixel(0, 15), kBlack);
    EXPECT_EQ(canvas->Pixel(20, 15), kRed);
}

TEST(Brushes, HatchesUseTheBackgroundOnlyWhenOpaqueAndPatternsTileFromTheOrigin) {
    auto canvas = Canvas(16, 8, kGrey);
    DC dc(canvas);
    dc.SetBkColor(kWhite);
    // The hatch has one line in eight rows, so each 8 x 8 half gets 8 blue pixels and 56 others.
    // The mode is changed between the two fills, and each fill follows the mode set at that
    // moment.
    dc.FillRect({0, 0, 8, 8}, Brush::Hatched(HS_HORIZONTAL, kBlue));
    dc.SetBkMode(TRANSPARENT);
    dc.FillRect({8, 0, 16, 8}, Brush::Hatched(HS_HORIZONTAL, kBlue));
    EXPECT_EQ(CountOf(*canvas, kBlue), 16) << "one hatch row in each half";
    EXPECT_EQ(CountOf(*canvas, kWhite), 8 * 7) << "opaque half: the rest in the background";
    EXPECT_EQ(CountOf(*canvas, kGrey), 8 * 7) << "transparent half: the rest untouched";

    auto pattern = std::make_shared<Bitmap>(2, 1, kBlack);
    pattern->SetPixel(1, 0, kRed);
    auto tiled = Canvas(6, 1);
    DC at(tiled, {1, 0});  // the context's (0, 0) is the bitmap's (1, 0)
    // The pattern is aligned to the context's origin, not to the filled rectangle. Context x = 0
    // takes the black column 0, so x = -1, the bitmap's first pixel, takes the red column 1.
    // Tiling from the rectangle's left edge would give "krkrkr".
    at.FillRect({-1, 0, 5, 1}, Brush::Pattern(pattern));
    std::string seen;
    for (int x = 0; x < 6; ++x)
        seen += tiled->Pixel(x, 0) == kRed ? 'r' : 'k';
    EXPECT_EQ(seen, "rkrkrk");
}

TEST(RasterOps, PatBltCombinesTheBrushWithTheDestination) {
    struct Case {
        const char* name;
        RasterOp op;
        COLORREF before, brush, after;
    };
    // Operations work on each colour channel bit by bit. For PATINVERT, F0 xor FF is 0F, 0F xor FF
    // is F0, and FF xor 00 is FF. DSTINVERT, BLACKNESS and WHITENESS get a brush too, which must
    // not affect the result.
    const Case cases[] = {
        {"PATCOPY puts the brush", PATCOPY, RGB(10, 20, 30), RGB(1, 2, 3), RGB(1, 2, 3)},
        {"destination AND brush shades", PATAND, RGB(200, 255, 255), RGB(255, 255, 0),
         RGB(200, 255, 0)},
        {"AND of white with a colour is the colour", PATAND, kWhite, RGB(0xC0, 0xC0, 0xFF),
         RGB(0xC0, 0xC0, 0xFF)},
        {"DSTINVERT inverts", DSTINVERT, RGB(0, 255, 16), kRed, RGB(255, 0, 239)},
        {"PATINVERT is XOR", PATINVERT, RGB(0xF0, 0x0F, 0xFF), RGB(0xFF, 0xFF, 0x00),
         RGB(0x0F, 0xF0, 0xFF)},
        {"BLACKNESS", BLACKNESS, kRed, kBlue, kBlack},
        {"WHITENESS", WHITENESS, kRed, kBlue, kWhite},
        {"an unnamed operation: NOT (pattern OR destination)", 0x00050000, RGB(0xF0, 0, 0),
         RGB(0x0F, 0, 0xFF), RGB(0, 0xFF, 0)},
    };
    for (const Case& c : cases) {
        auto canvas = Canvas(4, 4, c.before);
        DC dc(canvas);
        dc.SelectBrush(Brush::Solid(c.brush));
        EXPECT_TRUE(dc.PatBlt(1, 1, 2, 2, c.op)) << c.name;
        EXPECT_EQ(canvas->Pixel(1, 1), c.after) << c.name;
        EXPECT_EQ(canvas->Pixel(2, 2), c.after) << c.name;
        EXPECT_EQ(canvas->Pixel(3, 3), c.before) << c.name << ": outside the rectangle";
    }
}

TEST(RasterOps, PatBltCountsNegativeSizesBackAndRefusesOperationsWithASource) {
    auto canvas = Canvas(4, 4);
    DC dc(canvas);
    dc.SelectBrush(Brush::Solid(kRed));
    // Counting two back from 3 covers columns and rows 1 and 2; the starting point itself is left
    // out.
    EXPECT_TRUE(dc.PatBlt(3, 3, -2, -2, PATCOPY));
    EXPECT_EQ(PointsOf(*canvas, kRed), (std::vector<POINT>{{1, 1}, {2, 1}, {1, 2}, {2, 2}}));
    // SRCCOPY needs a source, which PatBlt doesn't have. The call must fail without drawing, so
    // the four red pixels remain the only ones.
    EXPECT_FALSE(dc.PatBlt(0, 0, 4, 4, SRCCOPY));
    EXPECT_EQ(CountOf(*canvas, kRed), 4);
}

TEST(Blits, BitBltCopiesAndCombinesAndReadsAnOverlappingSourceAsItWas) {
    auto source = Canvas(4, 4, kRed);
    // One blue corner shows where the source's first pixel lands; a plain red source would hide a
    // shift or a flip.
    source->SetPixel(0, 0, kBlue);
    auto target = Canvas(6, 6);
    DC from(source), to(target);
    EXPECT_TRUE(to.BitBlt(1, 1, 4, 4, from, 0, 0, SRCCOPY));
    EXPECT_EQ(target->Pixel(1, 1), kBlue);
    EXPECT_EQ(target->Pixel(4, 4), kRed);
    EXPECT_EQ(target->Pixel(5, 5), kWhite);

    // The 6 x 6 area is larger than the 4 x 4 source. At (0,0), white AND blue gives blue, while
    // (5,5) has no source pixel and keeps its white.
    to.BitBlt(0, 0, 6, 6, from, 0, 0, SRCAND);  // white AND red = red; outside the source: kept
    EXPECT_EQ(target->Pixel(0, 0), kBlue);
    EXPECT_EQ(target->Pixel(5, 5), kWhite) << "no source pixel there";

    // Scrolling a row one pixel right within one bitmap.
    auto row = Canvas(4, 1);
    // Each pixel's red value is its own column, so the result shows which column it was copied
    // from.
    for (int x = 0; x < 4; ++x)
        row->SetPixel(x, 0, RGB(x, 0, 0));
    DC self(row);
    // Source and target are the same bitmap and overlap. Copying in place from left to right would
    // read pixels already overwritten and spread the 0 along the whole row, instead of giving 0,
    // 0, 1, 2.
    self.BitBlt(1, 0, 3, 1, self, 0, 0, SRCCOPY);
    EXPECT_EQ(row->Pixel(1, 0), RGB(0, 0, 0));
    EXPECT_EQ(row->Pixel(2, 0), RGB(1, 0, 0));
    EXPECT_EQ(row->Pixel(3, 0), RGB(2, 0, 0));
}

TEST(Blits, StretchBltPicksTheNearestPixelAndMirrorsOnANegativeSize) {
    auto source = Canvas(2, 1, kRed);
    source->SetPixel(1, 0, kBlue);
    DC from(source);
    auto wide = Canvas(4, 2);
    DC to(wide);
    // Target columns 0 and 1 read source column 0, and columns 2 and 3 read source column 1. Both
    // target rows read the only source row.
    to.StretchBlt(0, 0, 4, 2, from, 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(PointsOf(*wide, kBlue), (std::vector<POINT>{{2, 0}, {3, 0}, {2, 1}, {3, 1}}));

    // Only row 0 is redrawn here, now as blue, blue, red, red.
    to.StretchBlt(0, 0, 4, 1, from, 2, 0, -2, 1, SRCCOPY);  // columns 1 and 0
    EXPECT_EQ(wide->Pixel(0, 0), kBlue);
    EXPECT_EQ(wide->Pixel(3, 0), kRed);
}

TEST(Clipping, OriginAndClipRegionBoundEveryDrawingCall) {
    auto canvas = Canvas(10, 10);
    const RECT parts[] = {{0, 0, 2, 2}, {4, 4, 6, 6}};
    DC dc(canvas, {2, 2}, Region::FromRects(parts));  // bitmap areas (2,2)-(4,4) and (6,6)-(8,8)
    // The clip box is in the context's coordinates: the bitmap area (2,2)-(8,8) less the origin
    // (2,2). It is the bounding box of both parts, including the space between them.
    EXPECT_EQ(dc.GetClipBox(), (RECT{0, 0, 6, 6}));
    // The fill reaches far beyond the bitmap, yet only the two 2 x 2 parts turn red, 8 pixels. The
    // bitmap's (5,5) lies inside the clip box but in neither part.
    dc.FillRect({-10, -10, 20, 20}, Brush::Solid(kRed));
    EXPECT_EQ(CountOf(*canvas, kRed), 8);
    EXPECT_EQ(canvas->Pixel(2, 2), kRed);
    EXPECT_EQ(canvas->Pixel(5, 5), kWhite);

    EXPECT_EQ(dc.SetPixel(0, 0, kBlue), kBlue);
    EXPECT_EQ(dc.GetPixel(0, 0), kBlue);
    EXPECT_EQ(canvas->Pixel(2, 2), kBlue);
    // (3,3) is inside the clip box but outside both parts, so the call reports CLR_INVALID and
    // leaves the bitmap's (5,5) white.
    EXPECT_EQ(dc.SetPixel(3, 3, kBlue), CLR_INVALID);
    EXPECT_EQ(dc.GetPixel(3, 3), CLR_INVALID);
    EXPECT_EQ(dc.GetPixel(100, 0), CLR_INVALID);
    EXPECT_EQ(canvas->Pixel(5, 5), kWhite);
}

TEST(Clipping, AMemoryContextDrawsIntoTheBitmapSelectedIntoIt) {
    DC dc = DC::Memory();
    EXPECT_EQ(dc.bitmap()->size(), (SIZE{1, 1}));
    auto bitmap = Canvas(3, 3);
    auto previous = dc.SelectBitmap(bitmap);
    EXPECT_EQ(previous->size(), (SIZE{1, 1}));
    dc.SelectBrush(Brush::Solid(kRed));
    // The drawable area must follow the newly selected bitmap: still bound to the first 1 x 1 one,
    // the fill would colour a single pixel instead of 9.
    dc.PatBlt(0, 0, 3, 3, PATCOPY);
    EXPECT_EQ(CountOf(*bitmap, kRed), 9);
}

TEST(Images, DrawImageLetsTransparentPixelsShowThroughAndScalesByNearestPixels) {
    Image image(2, 2);
    image.Set(0, 0, {255, 0, 0, 255});
    image.Set(1, 1, {0, 0, 255, 255});
    // Black at alpha 128 over white leaves 255 * 127 / 255 = 127. (0,1) is never set and must act
    // as transparent.
    image.Set(1, 0, {0, 0, 0, 128});
    auto canvas = Canvas(6, 6);
    DC dc(canvas);
    dc.DrawImage(image, 0, 0);
    EXPECT_EQ(canvas->Pixel(0, 0), kRed);
    EXPECT_EQ(canvas->Pixel(0, 1), kWhite) << "a transparent pixel";
    EXPECT_NEAR(GetRValue(canvas->Pixel(1, 0)), 127, 1) << "half-transparent black over white";

    // The 4 x 4 target doubles each pixel: the red (0,0) fills (2,2) to (3,3) and the blue (1,1)
    // fills (4,4) to (5,5). (2,5) comes from the transparent (0,1), so the white canvas shows.
    dc.DrawImage(image, RECT{2, 2, 6, 6});
    EXPECT_EQ(canvas->Pixel(2, 2), kRed);
    EXPECT_EQ(canvas->Pixel(3, 3), kRed);
    EXPECT_EQ(canvas->Pixel(5, 5), kBlue);
    EXPECT_EQ(canvas->Pixel(2, 5), kWhite);
}

// The hover frame as the highlight control draws it into a document window: a two-pixel pen
// around the box, the inside shaded by AND with the shade colour.
TEST(HoverFrame, TheFrameAndItsShadingLandWhereTheControlDrawsThem) {
    auto page = Canvas(60, 40);
    DC text(page);
    text.SelectBrush(Brush::Solid(kBlack));
    text.PatBlt(12, 14, 30, 4, PATCOPY);  // a "line of text"
    // A separate copy of the pixels, taken before the frame is drawn, because the page itself is
    // about to change.
    const Bitmap before = page->Clone();

    const int x = 8, y = 10, width = 40, height = 14;
    const COLORREF hover = RGB(255, 0, 0), shade = RGB(255, 255, 0);
    DC dc(page);
    const Pen oldPen = dc.SelectPen({PS_SOLID, 2, hover});
    const POINT oldPosition = dc.MoveToEx({x + 1, y + 1});
    // The path starts at (9,11), goes through (48,11), (48,24) and (9,24), and ends at (9,10), one
    // row above its start, so the left side runs through the starting corner.
    const POINT outline[] = {
        {x + width, y + 1}, {x + width, y + height}, {x + 1, y + height}, {x + 1, y}};
    dc.PolylineTo(outline);
    // The position, pen and brush are put back once used, so the context ends up with the settings
    // it had before the frame.
    dc.MoveToEx(oldPosition);
    dc.SelectPen(oldPen);
    const Brush oldBrush = dc.SelectBrush(Brush::Solid(shade));
    // The shading covers columns 10 to 46 and rows 12 to 22. AND with yellow clears only the blue
    // channel, so white turns yellow while black text stays black.
    dc.PatBlt(x + 2, y + 2, width - 3, height - 3, PATAND);
    dc.SelectBrush(oldBrush);
    SaveForReview(*page, "hover_frame");

    EXPECT_EQ(page->Pixel(x + 20, y + 1), hover) << "top edge";
    EXPECT_EQ(page->Pixel(x + width, y + 7), hover) << "right edge";
    EXPECT_EQ(page->Pixel(x + 3, y + 3), shade) << "white AND yellow";
    EXPECT_EQ(page->Pixel(20, 15), kBlack) << "black text stays black under the shade";
    EXPECT_EQ(page->Pixel(2, 2), kWhite) << "outside the frame";

    // Repainting the area from what the window shows underneath removes every trace of it.
    DC restore(page);
    DC original(std::make_shared<Bitmap>(before.Clone()));
    // The restored area is columns 6 to 50 and rows 8 to 26, a margin around the outline that
    // takes in the pen's width. SamePixels then compares the whole page, so a frame pixel outside
    // this area would fail the test.
    restore.BitBlt(x - 2, y - 2, width + 5, height + 5, original, x - 2, y - 2, SRCCOPY);
    EXPECT_TRUE(page->SamePixels(before));
}

}  // namespace
}  // namespace vl::gdi::testing::drawing
