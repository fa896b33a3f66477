// Face substitution, text metrics and extents, and text drawn into a bitmap.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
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

constexpr char16_t kArabic[] = u"\u0645\u0631\u062D\u0628\u0627";  // "marhaba", not joined

// The page font (Liberation Serif for "Times New Roman") has no Arabic; DejaVu Sans, the one font
// of the tests' own that has it (cmake/TestFonts.cmake), draws it at the same size.
TEST(Text, CharactersTheFaceLacksComeFromAnInstalledFontThatHasThem) {
    Font page = FontOf(u"Times New Roman", 12);
    page.height = -16;
    Font dejaVu = page;
    dejaVu.face = u"DejaVu Sans";
    const int width = GetTextExtentPoint(page, kArabic).cx;
    EXPECT_EQ(width, GetTextExtentPoint(dejaVu, kArabic).cx) << "the fallback's advances";
    int sum = 0;
    for (char16_t c : std::u16string(kArabic))
        sum += GetTextExtentPoint(page, {&c, 1}).cx;
    EXPECT_EQ(width, sum) << "a line measures as its characters do";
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

// Which font has a character is searched once per style and character: a page of many scripts
// measured and painted again searches nothing more, and the answers kept stay within their bound.
TEST(Text, FallbackSearchesAreKeptAndBounded) {
    Font page = FontOf(u"Times New Roman", 12);
    page.height = -16;
    const std::u16string scripts =
        u"Latin \u0391\u03B2 \u0416\u044F \u05D0\u05D1 \u0627\u0644 \u0E01\u0E02 \u3042\u3044 "
        u"\uAC00\uB098 \u2603\u263A";
    auto canvas = std::make_shared<Bitmap>(400, 30, RGB(255, 255, 255));
    DC dc(canvas);
    dc.SelectFont(page);
    const std::uint64_t before = detail::FallbackSearches();
    const int width = GetTextExtentPoint(page, scripts).cx;
    const std::uint64_t searched = detail::FallbackSearches() - before;
    EXPECT_LE(searched, scripts.size());
    for (int paint = 0; paint < 3; ++paint) {
        ASSERT_TRUE(dc.TextOut(0, 0, scripts));
        for (char16_t c : scripts)
            GetTextExtentPoint(page, {&c, 1});
    }
    EXPECT_EQ(detail::FallbackSearches() - before, searched) << "nothing searched again";
    EXPECT_EQ(GetTextExtentPoint(page, scripts).cx, width);

    std::u16string many;
    for (char16_t c = 0x4E00; c < 0x4E00 + 2 * detail::kMaxFallbackEntries; ++c)
        many.push_back(c);
    EXPECT_EQ(GetTextExtentPoint(page, many).cx,
              int(many.size()) * GetTextExtentPoint(page, u"\u65E5").cx);
    EXPECT_LE(detail::FallbackEntries(), detail::kMaxFallbackEntries);
}

}  // namespace
}  // namespace vl::gdi::testing::text_extents
