// Where a shaped line draws its characters: its clusters cover the line and each character once,
// a range of characters lies where the line draws them whatever the direction, and a NUL is a
// control character like any other.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/line_clusters.h"
#include "platform/gdi/tests/review.h"

namespace vl::gdi::testing::line_clusters {
namespace {

Font PageFont() {
    Font font;
    font.face = u"Times New Roman";
    font.height = -16;
    return font;
}

int Width(std::u16string_view text) {
    return GetTextExtentPoint(PageFont(), text).cx;
}

constexpr char16_t kHebrew[] = u"\u05D0\u05D1\u05D2\u05D3 \u05D4\u05D5\u05D6\u05D7";  // 2 words
constexpr char16_t kFirstWord[] = u"\u05D0\u05D1\u05D2\u05D3";
constexpr char16_t kSecondWord[] = u"\u05D4\u05D5\u05D6\u05D7";

TEST(LineClusters, CoverTheLineFromLeftToRightAndEachCharacterOnce) {
    struct Case {
        const char* why;
        std::u16string text;
        Reading base;
    };
    const Case cases[] = {
        {"Latin", u"AVA wave", Reading::LeftToRight},
        {"a letter with a combining accent", u"e\u0301x", Reading::LeftToRight},
        {"lam-alef, one ligature", u"\u0644\u0627 \u0645\u062D", Reading::RightToLeft},
        {"a surrogate pair", u"a\U0001F600b", Reading::LeftToRight},
        {"Hebrew under a left-to-right base", kHebrew, Reading::LeftToRight},
        {"Hebrew and Latin under a right-to-left base", u"abc \u05D0\u05D1 de",
         Reading::RightToLeft},
        {"a zero-width space", u"a\u200Bb", Reading::LeftToRight},
        {"NULs", std::u16string(u"a\0\0b", 4), Reading::LeftToRight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::vector<LineCluster> clusters = LineClusters(PageFont(), c.text, c.base);
        std::vector<int> drawnBy(c.text.size(), 0);
        int right = 0;
        for (const LineCluster& cluster : clusters) {
            EXPECT_EQ(cluster.left, right) << "each cluster starts where the one before it ends";
            right = cluster.left + cluster.width;
            ASSERT_LT(cluster.first, cluster.end);
            for (int unit = cluster.first; unit < cluster.end; ++unit)
                ++drawnBy.at(std::size_t(unit));
        }
        EXPECT_EQ(LineWidth(clusters), Width(c.text));
        EXPECT_EQ(drawnBy, std::vector<int>(c.text.size(), 1)) << "each unit in one cluster";
    }
    EXPECT_TRUE(LineClusters(PageFont(), u"", Reading::LeftToRight).empty());
}

// Each range's stretches against widths of plain pieces measured alone: a right-to-left run
// stands in the opposite order to its text, so its later word is drawn left of its earlier one.
TEST(LineClusters, ARangeLiesWhereTheLineDrawsItsCharacters) {
    struct Case {
        const char* why;
        std::u16string text;
        Reading base;
        int from, to;
        std::vector<Stretch> stretches;
    };
    const int hebrew = Width(kHebrew);
    const std::u16string mixed = u"ab \u05D0\u05D1\u05D2";  // drawn "ab " then gimel, bet, alef
    const Case cases[] = {
        {"Latin: the second word at the right",
         u"abc def",
         Reading::LeftToRight,
         4,
         7,
         {{Width(u"abc "), Width(u"abc def")}}},
        {"Hebrew: the second word stands at the left",
         kHebrew,
         Reading::LeftToRight,
         5,
         9,
         {{0, Width(kSecondWord)}}},
        {"Hebrew: the first word stands at the right",
         kHebrew,
         Reading::LeftToRight,
         0,
         4,
         {{hebrew - Width(kFirstWord), hebrew}}},
        {"Hebrew under a right-to-left base: the same",
         kHebrew,
         Reading::RightToLeft,
         5,
         9,
         {{0, Width(kSecondWord)}}},
        {"Latin first in a right-to-left line stands at the right",
         u"abc \u05D0\u05D1\u05D2",
         Reading::RightToLeft,
         0,
         3,
         {{Width(u"abc \u05D0\u05D1\u05D2") - Width(u"abc"), Width(u"abc \u05D0\u05D1\u05D2")}}},
        {"a range across a change of direction: two stretches",
         mixed,
         Reading::LeftToRight,
         1,
         5,
         {{Width(u"a"), Width(u"ab ")}, {Width(mixed) - Width(u"\u05D0\u05D1"), Width(mixed)}}},
        {"part of a cluster takes the whole cluster",
         u"e\u0301x",
         Reading::LeftToRight,
         1,
         2,
         {{0, Width(u"e\u0301")}}},
        {"an empty range", u"abc", Reading::LeftToRight, 2, 2, {}},
        {"a range past the text", u"abc", Reading::LeftToRight, 3, 9, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(StretchesOf(LineClusters(PageFont(), c.text, c.base), c.from, c.to), c.stretches);
    }
}

// A stretch holds the very glyphs the line draws: the second Hebrew word's stretch of the line
// drawn whole matches, pixel for pixel, the word drawn alone there.
TEST(LineClusters, AStretchHoldsTheGlyphsTheLineDraws) {
    const auto draw = [](std::u16string_view text, int x) {
        auto canvas = std::make_shared<Bitmap>(160, 24, RGB(255, 255, 255));
        DC dc(canvas);
        dc.SelectFont(PageFont());
        dc.SetBkMode(TRANSPARENT);
        dc.TextOut(x, 2, text);
        return canvas;
    };
    const std::vector<Stretch> second =
        StretchesOf(LineClusters(PageFont(), kHebrew, Reading::LeftToRight), 5, 9);
    ASSERT_EQ(second.size(), 1u);
    const auto line = draw(kHebrew, 10);
    const auto word = draw(kSecondWord, 10 + second[0].left);
    SaveForReview(*line, "line_clusters_hebrew");
    int differing = 0, ink = 0;
    for (int y = 0; y < line->height(); ++y) {
        for (int x = 10 + second[0].left; x < 10 + second[0].right; ++x) {
            differing += line->Pixel(x, y) != word->Pixel(x, y);
            ink += word->Pixel(x, y) != RGB(255, 255, 255);
        }
    }
    EXPECT_GT(ink, 30);
    EXPECT_EQ(differing, 0);
}

// Pango ends its text at a NUL: the characters after one were neither measured nor drawn. A NUL
// is a box like any other control character, and what follows it is there.
TEST(LineClusters, ANulIsABoxLikeAnyControlCharacterAndTheTextGoesOnAfterIt) {
    const std::u16string nul(u"a\0b", 3), control = u"a\u0002b";
    EXPECT_EQ(Width(nul), Width(control));
    EXPECT_GT(Width(nul), Width(u"ab") + 2) << "a box between the letters";
    EXPECT_EQ(ClusterAdvances(PageFont(), nul, Reading::LeftToRight),
              ClusterAdvances(PageFont(), control, Reading::LeftToRight));

    const auto draw = [](std::u16string_view text) {
        auto canvas = std::make_shared<Bitmap>(60, 24, RGB(255, 255, 255));
        DC dc(canvas);
        dc.SelectFont(PageFont());
        dc.SetBkMode(TRANSPARENT);
        dc.TextOut(4, 2, text);
        return canvas;
    };
    const auto withNul = draw(nul), withControl = draw(control);
    SaveForReview(*withNul, "line_clusters_nul");
    int differing = 0, inkAfter = 0;
    for (int y = 0; y < withNul->height(); ++y) {
        for (int x = 0; x < withNul->width(); ++x) {
            differing += withNul->Pixel(x, y) != withControl->Pixel(x, y);
            if (x >= 4 + Width(std::u16string(u"a\0", 2)))
                inkAfter += withNul->Pixel(x, y) != RGB(255, 255, 255);
        }
    }
    EXPECT_EQ(differing, 0) << "drawn as U+0002 is";
    EXPECT_GT(inkAfter, 10) << "the b after the NUL";
}

}  // namespace
}  // namespace vl::gdi::testing::line_clusters
