// Regions: shapes cut to pixels, the five combinations, hit tests.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi/region.h"

namespace vl::gdi::testing::region {
namespace {

// The region's pixels inside `box`, one string per row ('#' inside).
std::vector<std::string> Picture(const Region& r, const RECT& box) {
    // Asks Contains about each pixel, so the strings check the hit test rather than the stored
    // rectangles. The right and bottom of `box` are left out, and character 0 of a row is column
    // box.left.
    std::vector<std::string> rows;
    for (int y = box.top; y < box.bottom; ++y) {
        std::string row;
        for (int x = box.left; x < box.right; ++x)
            row += r.Contains({x, y}) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

// Sums the rectangles' areas, which equals the number of pixels only as long as Rects() gives
// rectangles that do not overlap.
int Area(const Region& r) {
    int area = 0;
    for (const RECT& rect : r.Rects())
        area += rect.width() * rect.height();
    return area;
}

TEST(Regions, ARectangleHoldsItsLeftAndTopEdgesOnly) {
    const Region r(RECT{1, 1, 3, 2});
    EXPECT_EQ(Picture(r, {0, 0, 4, 3}), (std::vector<std::string>{"....", ".##.", "...."}));
    EXPECT_EQ(r.Kind(), SIMPLEREGION);
    EXPECT_EQ(r.Box(), (RECT{1, 1, 3, 2}));
    // Left equals right, so the region is empty although the rectangle is 6 high.
    EXPECT_TRUE(Region(RECT{3, 3, 3, 9}).IsEmpty());
    EXPECT_EQ(Region().Kind(), NULLREGION);
}

TEST(Regions, ARoundRectangleLosesItsCornersOnly) {
    // The corner ellipse is 8 x 8, so its radius is 4. In row 0 the centre lies 3.5 above the
    // ellipse's middle, the arc starts at about x = 2.06, and two pixels go at each end; in row 1
    // it starts at about 0.88 and one goes.
    const Region r = Region::RoundRect({0, 0, 10, 8}, 8, 8);
    EXPECT_EQ(Picture(r, {0, 0, 10, 8}), (std::vector<std::string>{
                                             "..######..",
                                             ".########.",
                                             "##########",
                                             "##########",
                                             "##########",
                                             "##########",
                                             ".########.",
                                             "..######..",
                                         }));
    EXPECT_EQ(r.Kind(), COMPLEXREGION);
    EXPECT_EQ(Region::RoundRect({0, 0, 10, 8}, 0, 0), Region(RECT{0, 0, 10, 8}))
        << "no ellipse: a plain rectangle";
}

TEST(Regions, PolygonsFillByTheirModeAndHoldPixelsWhoseCentresAreInside) {
    const POINT square[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    EXPECT_EQ(Region::Polygon(square, ALTERNATE), Region(RECT{0, 0, 4, 4}));

    // The slanted edge is at x = 8 - 2y. Row 0 is tested at y = 0.5, where the edge is at 7, so 7
    // pixels are inside; the next rows give 5, 3 and 1.
    const POINT triangle[] = {{0, 0}, {8, 0}, {0, 4}};
    EXPECT_EQ(Picture(Region::Polygon(triangle, ALTERNATE), {0, 0, 8, 4}),
              (std::vector<std::string>{"#######.", "#####...", "###.....", "#......."}));

    // A square traced twice: it cancels out with alternate filling and stays with winding.
    const POINT twice[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}, {4, 0}, {4, 4}, {0, 4}};
    EXPECT_TRUE(Region::Polygon(twice, ALTERNATE).IsEmpty());
    EXPECT_EQ(Region::Polygon(twice, WINDING), Region(RECT{0, 0, 4, 4}));

    const POINT line[] = {{0, 0}, {4, 4}};
    EXPECT_TRUE(Region::Polygon(line, WINDING).IsEmpty());
}

TEST(Regions, CombineByEachMode) {
    // Each square has 16 pixels and they share 2 x 2 = 4, hence OR 16 + 16 - 4 = 28, XOR 28 - 4 =
    // 24 and DIFF 16 - 4 = 12. COPY takes `a` alone.
    const Region a(RECT{0, 0, 4, 4}), b(RECT{2, 2, 6, 6});
    struct Case {
        CombineMode mode;
        int area;
        RegionKind kind;
    };
    for (const Case& c : {Case{RGN_AND, 4, SIMPLEREGION}, Case{RGN_OR, 28, COMPLEXREGION},
                          Case{RGN_XOR, 24, COMPLEXREGION}, Case{RGN_DIFF, 12, COMPLEXREGION},
                          Case{RGN_COPY, 16, SIMPLEREGION}}) {
        Region r;
        EXPECT_EQ(r.Combine(a, b, c.mode), c.kind) << c.mode;
        EXPECT_EQ(Area(r), c.area) << c.mode;
    }
    Region self(RECT{0, 0, 2, 2});
    self.Combine(self, Region(RECT{2, 0, 4, 2}), RGN_OR);
    EXPECT_EQ(self, Region(RECT{0, 0, 4, 2}))
        << "a region combined into itself; touching parts join";
    EXPECT_EQ(self.Combine(a, b, CombineMode(9)), ERROR_REGION);
}

TEST(Regions, RowRunsUnitedOneByOneGiveTheShapeTheyCover) {
    // How a window outline is cut from a picture: one rectangle per run of a row.
    Region outline;
    // Row y runs from column y up to 8 - y, giving widths of 8, 6, 4 and 2. The first union is
    // with an empty region.
    for (int y = 0; y < 4; ++y) {
        outline.Combine(outline, Region(RECT{y, y, 8 - y, y + 1}), RGN_OR);
    }
    EXPECT_EQ(Picture(outline, {0, 0, 8, 4}),
              (std::vector<std::string>{"########", ".######.", "..####..", "...##..."}));
    EXPECT_TRUE(outline.Intersects({3, 3, 4, 4}));
    // Columns 0 to 2 of row 3 lie within the bounding box but outside the shape, so a test against
    // the box alone would fail here.
    EXPECT_FALSE(outline.Intersects({0, 3, 3, 4}));
    outline.Offset(10, 20);
    EXPECT_EQ(outline.Box(), (RECT{10, 20, 18, 24}));
    // This is pixel (3, 3) from before the move.
    EXPECT_TRUE(outline.Contains({13, 23}));
}

}  // namespace
}  // namespace vl::gdi::testing::region
