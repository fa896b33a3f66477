// Face substitution, text metrics and extents, and text drawn into a bitmap.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/text.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/font_cache.h"
#include "platform/gdi/tests/review.h"
#include "platform/win/machine.h"

extern char** environ;

namespace vl::gdi::testing::text_extents {
namespace {

Font FontOf(const char16_t* face, double points, int weight = FW_NORMAL) {
    Font font;
    font.face = face;
    font.height = HeightFromPoints(points);
    font.weight = weight;
    return font;
}

TEST(Fonts, FaceNamesResolveThroughTheTableThenTheInstalledFamilies) {
    struct Case {
        const char16_t* face;
        const char* family;
    };
    const Case cases[] = {
        {u"MS Sans Serif", "Liberation Sans"}, {u"ms sans serif", "Liberation Sans"},
        {u"Arial", "Liberation Sans"},         {u"Times New Roman", "Liberation Serif"},
        {u"Courier New", "Liberation Mono"},   {u"Marlett", "DejaVu Sans"},
        {u"DejaVu Serif", "DejaVu Serif"},  // installed: used as it is
        {u"No Such Face", "DejaVu Sans"},      {u"", "DejaVu Sans"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FamilyFor(c.face), c.family) << text::ToUtf8(c.face);
}

TEST(Fonts, HeightsReadAsThePlatformReadsThem) {
    EXPECT_EQ(HeightFromPoints(8), -11);
    EXPECT_EQ(HeightFromPoints(12), -16);
    EXPECT_EQ(HeightFromPoints(7.8), -10);

    Font em;
    em.height = -16;
    const TEXTMETRIC byEm = GetTextMetrics(em);
    EXPECT_EQ(byEm.tmHeight - byEm.tmInternalLeading, 16) << "character height";
    EXPECT_EQ(byEm.tmHeight, byEm.tmAscent + byEm.tmDescent);
    EXPECT_GT(byEm.tmAveCharWidth, 0);
    EXPECT_GE(byEm.tmMaxCharWidth, byEm.tmAveCharWidth);

    Font cell = em;
    cell.height = 20;
    EXPECT_EQ(GetTextMetrics(cell).tmHeight, 20) << "cell height";
}

TEST(Text, ExtentsGrowWithTheTextAndTheSize) {
    const Font small = FontOf(u"MS Sans Serif", 8);
    int last = 0;
    for (const char16_t* line : {u"V", u"Vo", u"Voc", u"Vocaline", u"Vocaline reads"}) {
        const int width = GetTextExtentPoint(small, line).cx;
        EXPECT_GT(width, last) << text::ToUtf8(line);
        last = width;
    }
    SIZE previous{};
    for (double points : {8.0, 10.0, 12.0, 24.0}) {
        const SIZE size = GetTextExtentPoint(FontOf(u"Arial", points), u"Vocaline");
        EXPECT_GT(size.cx, previous.cx) << points;
        EXPECT_GT(size.cy, previous.cy) << points;
        previous = size;
    }
    EXPECT_GT(GetTextExtentPoint(FontOf(u"Arial", 12, FW_BOLD), u"Vocaline").cx,
              GetTextExtentPoint(FontOf(u"Arial", 12), u"Vocaline").cx);
    EXPECT_EQ(GetTextExtentPoint(small, u""), (SIZE{0, GetTextMetrics(small).tmHeight}));
}

TEST(Text, ALineIsTheSumOfItsCharactersInWholePixels) {
    const Font font = FontOf(u"Times New Roman", 11);
    int sum = 0;
    for (char16_t c : std::u16string(u"AVATAR Wave"))
        sum += GetTextExtentPoint(font, {&c, 1}).cx;
    EXPECT_EQ(GetTextExtentPoint(font, u"AVATAR Wave").cx, sum) << "no kerning, integer advances";
}

TEST(Text, ABlockIsAsWideAsItsWidestLineAndAsHighAsAllItsLines) {
    const Font font = FontOf(u"MS Sans Serif", 8);
    const int height = GetTextMetrics(font).tmHeight;
    const SIZE block = GetTextBlockExtent(font, u"short\r\nmuch the longest line\nmid\rend");
    EXPECT_EQ(block.cx, GetTextExtentPoint(font, u"much the longest line").cx);
    EXPECT_EQ(block.cy, 4 * height);
    EXPECT_EQ(GetTextBlockExtent(font, u""), (SIZE{0, height}));
}

// The widths measured for a fixed list of fonts and texts, one number per line.
std::string MeasureFixedList() {
    std::ostringstream out;
    for (const char16_t* face : {u"MS Sans Serif", u"Arial", u"Times New Roman", u"Marlett"}) {
        for (double points : {7.8, 8.0, 12.0}) {
            for (int weight : {FW_NORMAL, FW_BOLD}) {
                const Font font = FontOf(face, points, weight);
                const SIZE size = GetTextExtentPoint(font, u"The quick brown fox, 0123456789");
                out << size.cx << ' ' << size.cy << ' ' << GetTextMetrics(font).tmAscent << '\n';
            }
        }
    }
    return out.str();
}

// The second run of the test below: this program started again with VL_GDI_EXTENT_PROBE set
// writes its measurements to that file and ends before any test runs.
const bool kProbeRun = [] {
    const char* file = std::getenv("VL_GDI_EXTENT_PROBE");
    if (!file) return false;
    std::ofstream(file) << MeasureFixedList();
    std::_Exit(0);
}();

TEST(Text, ExtentsAreTheSameInAnotherRun) {
    const std::string file = (win::Machine::Root() / "extents.txt").string();
    const std::string variable = "VL_GDI_EXTENT_PROBE=" + file;
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        env.push_back(*e);
    env.push_back(const_cast<char*>(variable.c_str()));
    env.push_back(nullptr);
    std::string self = "/proc/self/exe";
    char* argv[] = {self.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, env.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    std::ifstream in(file);
    const std::string other((std::istreambuf_iterator<char>(in)), {});
    EXPECT_FALSE(kProbeRun);
    EXPECT_FALSE(other.empty());
    EXPECT_EQ(other, MeasureFixedList());
}

// Widths of this machine's font files: a change here means the fonts or their rendering
// settings changed, and every stored layout that depends on text widths moves with them.
TEST(Text, ExtentsOfTheSetUpFontsAreTheRecordedOnes) {
    EXPECT_EQ(GetTextExtentPoint(FontOf(u"MS Sans Serif", 8), u"Vocaline"), (SIZE{41, 12}));
    EXPECT_EQ(GetTextExtentPoint(FontOf(u"Arial", 12, FW_BOLD), u"Get Vocaline"), (SIZE{96, 17}));
    EXPECT_EQ(GetTextExtentPoint(FontOf(u"Marlett", 12), u"o"), (SIZE{10, 19}));
}

TEST(Text, TextOutStaysInsideItsCellAndDrawsTheUnderlineAcrossIt) {
    auto canvas = std::make_shared<Bitmap>(120, 30, RGB(255, 255, 255));
    DC dc(canvas);
    Font font = FontOf(u"Arial", 12);
    font.underline = true;
    dc.SelectFont(font);
    dc.SetBkColor(RGB(200, 200, 255));
    dc.SetTextColor(RGB(0, 0, 0));
    const SIZE extent = dc.GetTextExtentPoint(u"Hello, Gy");
    ASSERT_TRUE(dc.TextOut(5, 6, u"Hello, Gy"));
    SaveForReview(*canvas, "text_out");

    const RECT cell = RectOfSize(5, 6, extent.cx, extent.cy);
    int inked = 0;
    for (int y = 0; y < canvas->height(); ++y) {
        for (int x = 0; x < canvas->width(); ++x) {
            const COLORREF c = canvas->Pixel(x, y);
            if (c == RGB(255, 255, 255)) continue;
            EXPECT_TRUE(cell.Contains({x, y})) << x << "," << y << " is outside the text's cell";
            if (c != RGB(200, 200, 255)) ++inked;
        }
    }
    EXPECT_GT(inked, 40);
    // Somewhere below the baseline one row is text-coloured from end to end: the underline.
    const int baseline = 6 + dc.GetTextMetrics().tmAscent;
    bool underlined = false;
    for (int y = baseline; y < cell.bottom && !underlined; ++y) {
        underlined = true;
        for (int x = cell.left; x < cell.right; ++x)
            underlined &= canvas->Pixel(x, y) == RGB(0, 0, 0);
    }
    EXPECT_TRUE(underlined);
}

// The pixels of a picture that are not the background, inside and outside a rectangle.
struct Ink {
    int inside = 0, outside = 0;
};
Ink InkOf(const Bitmap& canvas, const RECT& cell, COLORREF background) {
    Ink ink;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (canvas.Pixel(x, y) != background)
                ++(cell.Contains({x, y}) ? ink.inside : ink.outside);
    return ink;
}

constexpr char16_t kArabic[] = u"\u0645\u0631\u062D\u0628\u0627";  // "marhaba"

int Sum(const std::vector<int>& advances) {
    int sum = 0;
    for (int a : advances)
        sum += a;
    return sum;
}

// The page font (Liberation Serif for "Times New Roman") has no Arabic; DejaVu Sans, the one font
// of the tests' own that has it (cmake/TestFonts.cmake), draws it at the same size.
TEST(Text, CharactersTheFaceLacksComeFromAnInstalledFontThatHasThem) {
    Font page = FontOf(u"Times New Roman", 12);
    page.height = -16;
    Font dejaVu = page;
    dejaVu.face = u"DejaVu Sans";
    const int width = GetTextExtentPoint(page, kArabic).cx;
    EXPECT_EQ(width, GetTextExtentPoint(dejaVu, kArabic).cx) << "the fallback's advances";
    EXPECT_EQ(Sum(ClusterAdvances(page, kArabic, Reading::RightToLeft)), width)
        << "a line measures as its clusters do";
    EXPECT_EQ(GetTextExtentPoint(page, std::u16string(u"ab ") + kArabic).cx,
              GetTextExtentPoint(page, u"ab ").cx + width)
        << "the face's run, then the fallback's";

    auto canvas = std::make_shared<Bitmap>(120, 30, RGB(255, 255, 255));
    DC dc(canvas);
    dc.SelectFont(page);
    dc.SetBkMode(TRANSPARENT);
    ASSERT_TRUE(dc.TextOut(10, 5, kArabic));
    SaveForReview(*canvas, "text_fallback_arabic");
    // The letters show inside their cell (the fallback's may reach a little above or below the
    // face's line, never beside it).
    const RECT cell = RectOfSize(10, 5, width, dc.GetTextMetrics().tmHeight);
    EXPECT_GT(InkOf(*canvas, cell, RGB(255, 255, 255)).inside, 40);
    EXPECT_EQ(InkOf(*canvas, {cell.left, 0, cell.right, 30}, RGB(255, 255, 255)).outside, 0);
}

// No font of the tests' own has Japanese (whatever the machine has installed): each character is a
// box as wide as the face's missing glyph, standing on the baseline; a character that shows nothing
// anyway (a zero-width space) takes no room.
TEST(Text, ACharacterNoFontHasIsABoxOfTheMissingGlyphsWidth) {
    Font page = FontOf(u"Times New Roman", 12);
    page.height = -16;
    const int one = GetTextExtentPoint(page, u"\u65E5").cx;
    EXPECT_GT(one, 4);
    EXPECT_EQ(GetTextExtentPoint(page, u"\u65E5\u672C\u8A9E").cx, 3 * one);
    EXPECT_EQ(GetTextExtentPoint(page, u"\U0002A6D6").cx, one) << "a surrogate pair: one box";
    EXPECT_EQ(GetTextExtentPoint(page, u"a\u200Bb").cx, GetTextExtentPoint(page, u"ab").cx);

    auto canvas = std::make_shared<Bitmap>(80, 30, RGB(255, 255, 255));
    DC dc(canvas);
    dc.SelectFont(page);
    dc.SetBkMode(TRANSPARENT);
    ASSERT_TRUE(dc.TextOut(10, 5, u"\u65E5\u672C"));
    SaveForReview(*canvas, "text_missing_box");
    const TEXTMETRIC tm = dc.GetTextMetrics();
    const int baseline = 5 + tm.tmAscent;
    for (int box = 0; box < 2; ++box) {
        const int left = 10 + box * one + 1, right = 10 + (box + 1) * one - 2;
        SCOPED_TRACE(box);
        // Its two sides rise from the baseline; its inside stays clear.
        for (int y = baseline - tm.tmAscent / 2; y < baseline - 1; ++y) {
            EXPECT_NE(canvas->Pixel(left, y), RGB(255, 255, 255)) << y;
            EXPECT_NE(canvas->Pixel(right, y), RGB(255, 255, 255)) << y;
            EXPECT_EQ(canvas->Pixel((left + right) / 2, y), RGB(255, 255, 255)) << y;
        }
        EXPECT_NE(canvas->Pixel((left + right) / 2, baseline - 1), RGB(255, 255, 255));
    }
    EXPECT_EQ(InkOf(*canvas, RectOfSize(10, 5, 2 * one, tm.tmHeight), RGB(255, 255, 255)).outside,
              0);
}

// Each UTF-16 unit's share of a shaped line: a cluster's width goes to its first unit, and the
// shares add up to the line's width.
TEST(Shaping, ClusterAdvancesGiveEachClusterItsWidthOnItsFirstUnit) {
    Font page = FontOf(u"Times New Roman", 12);
    page.height = -16;
    struct Case {
        const char* why;
        std::u16string text;
        Reading reading;
        std::vector<bool> takesWidth;  // per unit
    };
    const Case cases[] = {
        {"Latin: every letter its own advance", u"AVA", Reading::LeftToRight, {true, true, true}},
        {"a combining accent goes with its letter",
         u"e\u0301x",
         Reading::LeftToRight,
         {true, false, true}},
        {"an Arabic vowel mark goes with its letter",
         u"\u0628\u064E\u062A",
         Reading::RightToLeft,
         {true, false, true}},
        {"lam and alef are one ligature", u"\u0644\u0627", Reading::RightToLeft, {true, false}},
        {"a surrogate pair is one character",
         u"a\U0001F600b",
         Reading::LeftToRight,
         {true, true, false, true}},
        {"a zero-width space takes nothing",
         u"a\u200Bb",
         Reading::LeftToRight,
         {true, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::vector<int> advances = ClusterAdvances(page, c.text, c.reading);
        ASSERT_EQ(advances.size(), c.text.size());
        for (std::size_t i = 0; i < advances.size(); ++i)
            EXPECT_EQ(advances[i] > 0, bool(c.takesWidth[i])) << "unit " << i;
        EXPECT_EQ(Sum(advances), GetTextExtentPoint(page, c.text).cx);
    }
    // Simple text still measures one character at a time (no kerning): "AVA" as "A", "V", "A".
    const auto ava = ClusterAdvances(page, u"AVA", Reading::LeftToRight);
    EXPECT_EQ(ava[1], GetTextExtentPoint(page, u"V").cx);
}

// The shapes of dark ink in a picture, pixels touching at sides or corners counted as one.
int InkShapes(const Bitmap& canvas) {
    const int w = canvas.width(), h = canvas.height();
    const auto dark = [&](int x, int y) {
        const COLORREF c = canvas.Pixel(x, y);
        return GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128;
    };
    std::vector<bool> seen(std::size_t(w * h), false);
    int shapes = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (seen[std::size_t(y * w + x)] || !dark(x, y)) continue;
            ++shapes;
            std::vector<POINT> todo{{x, y}};
            seen[std::size_t(y * w + x)] = true;
            while (!todo.empty()) {
                const POINT p = todo.back();
                todo.pop_back();
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = p.x + dx, ny = p.y + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                        if (seen[std::size_t(ny * w + nx)] || !dark(nx, ny)) continue;
                        seen[std::size_t(ny * w + nx)] = true;
                        todo.push_back({nx, ny});
                    }
                }
            }
        }
    }
    return shapes;
}

// An Arabic word is drawn joined, one shape of ink; the same letters kept apart by zero-width
// non-joiners stand in their isolated forms, one shape each.
TEST(Shaping, ArabicLettersJoinIntoOneShape) {
    Font font = FontOf(u"DejaVu Sans", 12);
    font.height = -40;
    const auto inkOf = [&](std::u16string_view word, const char* review) {
        auto canvas = std::make_shared<Bitmap>(220, 60, RGB(255, 255, 255));
        DC dc(canvas);
        dc.SelectFont(font);
        dc.SetBkMode(TRANSPARENT);
        EXPECT_TRUE(dc.TextOut(10, 5, word, Reading::RightToLeft));
        SaveForReview(*canvas, review);
        return InkShapes(*canvas);
    };
    // "muhammad": mim, hah, mim, dal, no dots, every letter joining the next.
    EXPECT_EQ(inkOf(u"\u0645\u062D\u0645\u062F", "shaping_arabic_joined"), 1);
    EXPECT_EQ(inkOf(u"\u0645\u200C\u062D\u200C\u0645\u200C\u062F", "shaping_arabic_apart"), 4);
}

// Hebrew reads from the right: a word drawn is its letters placed one by one from the right
// edge leftwards, the first letter rightmost, pixel for pixel.
TEST(Shaping, RightToLeftLettersStandFromTheRight) {
    Font font = FontOf(u"Times New Roman", 12);
    font.height = -32;
    const std::u16string word = u"\u05D0\u05D1\u05D2";  // alef, bet, gimel
    const auto draw = [&](const std::function<void(DC&)>& paint) {
        auto canvas = std::make_shared<Bitmap>(160, 50, RGB(255, 255, 255));
        DC dc(canvas);
        dc.SelectFont(font);
        dc.SetBkMode(TRANSPARENT);
        paint(dc);
        return canvas;
    };
    for (Reading reading : {Reading::RightToLeft, Reading::LeftToRight}) {
        const auto whole = draw([&](DC& dc) { dc.TextOut(10, 5, word, reading); });
        const auto byLetter = draw([&](DC& dc) {
            int right = 10 + dc.GetTextExtentPoint(word).cx;
            for (char16_t letter : word) {
                right -= dc.GetTextExtentPoint({&letter, 1}).cx;
                dc.TextOut(right, 5, {&letter, 1});
            }
        });
        SaveForReview(*whole, "shaping_hebrew");
        int differing = 0;
        for (int y = 0; y < whole->height(); ++y)
            for (int x = 0; x < whole->width(); ++x)
                differing += whole->Pixel(x, y) != byLetter->Pixel(x, y);
        EXPECT_EQ(differing, 0) << "a Hebrew word, whatever the base direction";
    }
}

// A line of many scripts measures alike however often it is measured and painted, and a line of
// thousands of characters no font has is as many boxes.
TEST(Text, ManyScriptsMeasureAlikeEveryTime) {
    Font page = FontOf(u"Times New Roman", 12);
    page.height = -16;
    const std::u16string scripts =
        u"Latin \u0391\u03B2 \u0416\u044F \u05D0\u05D1 \u0627\u0644 \u0E01\u0E02 \u3042\u3044 "
        u"\uAC00\uB098 \u2603\u263A";
    auto canvas = std::make_shared<Bitmap>(400, 30, RGB(255, 255, 255));
    DC dc(canvas);
    dc.SelectFont(page);
    const int width = GetTextExtentPoint(page, scripts).cx;
    for (int paint = 0; paint < 3; ++paint) {
        ASSERT_TRUE(dc.TextOut(0, 0, scripts));
        EXPECT_EQ(GetTextExtentPoint(page, scripts).cx, width);
    }
    std::u16string many;
    for (char16_t c = 0x4E00; c < 0x4E00 + 8192; ++c)
        many.push_back(c);
    EXPECT_EQ(GetTextExtentPoint(page, many).cx,
              int(many.size()) * GetTextExtentPoint(page, u"\u65E5").cx);
}

}  // namespace
}  // namespace vl::gdi::testing::text_extents
