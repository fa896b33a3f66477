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

}  // namespace
}  // namespace vl::gdi::testing::text_extents
