// The outline rule over small drawings made here: the key colour is whatever pixel 0,0 holds,
// runs end at a key pixel or at the row's end, and a drawing of nothing but the key colour gives
// no region at all.
#include <gtest/gtest.h>

#include <cstring>

#include "aids/Toolbar/Skinner.h"

namespace toolbar_test {
namespace {

namespace gdi = vl::gdi;

constexpr COLORREF kKey = RGB(255, 0, 255);
constexpr COLORREF kInk = RGB(10, 20, 30);

// A drawing from rows of characters: '.' the key colour, anything else ink.
gdi::Bitmap Drawing(std::initializer_list<const char*> rows) {
    const int width = static_cast<int>(std::strlen(*rows.begin()));
    gdi::Bitmap b(width, static_cast<int>(rows.size()), kKey);
    int y = 0;
    for (const char* row : rows) {
        for (int x = 0; x < width; ++x)
            if (row[x] != '.') b.SetPixel(x, y, row[x] == 'g' ? RGB(0, 200, 0) : kInk);
        ++y;
    }
    return b;
}

TEST(MakeRegion, RunsOfNonKeyPixelsRowByRow) {
    struct Case {
        const char* what;
        gdi::Bitmap drawing;
        std::vector<gdi::RECT> rects;  // the region's rectangles, empty: no region
    };
    const Case cases[] = {
        {"all key colour", Drawing({"....", "....", "...."}), {}},
        {"a run touching the right edge ends with its row",
         Drawing({"..##", "#...", "...."}),
         {{2, 0, 4, 1}, {0, 1, 1, 2}}},
        {"two runs in one row", Drawing({".##..#..", "........"}), {{1, 0, 3, 1}, {5, 0, 6, 1}}},
        {"any colour but the key counts", Drawing({".g#.", ".g#."}), {{1, 0, 3, 2}}},
        {"the key is pixel 0,0, whatever its colour",
         Drawing({"#..", "#.#"}),
         {{1, 0, 3, 1}, {1, 1, 2, 2}}},
    };
    for (const Case& c : cases) {
        const auto region = vl::toolbar::MakeRegion(c.drawing);
        if (c.rects.empty()) {
            EXPECT_FALSE(region) << c.what;
            continue;
        }
        ASSERT_TRUE(region) << c.what;
        EXPECT_EQ(*region, gdi::Region::FromRects(c.rects)) << c.what;
    }
}

}  // namespace
}  // namespace toolbar_test
