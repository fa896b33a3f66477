// The shaper: text that needs no shaping laid out from each character's own glyph exactly as
// Pango lays it out, shaped text kept and shared within a bound, clusters drawn where a layout
// puts them, shaping on several threads at once, and the font map at the process's end.
#include <gtest/gtest.h>
#include <pango/pango.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/text.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/font_cache.h"
#include "platform/gdi/glyphs_alone.h"
#include "platform/gdi/shape_cache.h"
#include "platform/gdi/shaper.h"
#include "platform/gdi/tests/review.h"
#include "platform/gdi/text_libraries.h"
#include "platform/testing/child_process.h"

namespace vl::gdi::testing::shaper {
namespace {

Font PageFont() {
    return {u"Times New Roman", -16};
}

std::shared_ptr<Bitmap> Drawn(const std::function<void(DC&)>& paint) {
    auto canvas = std::make_shared<Bitmap>(360, 30, RGB(255, 255, 255));
    DC dc(canvas);
    dc.SelectFont(PageFont());
    dc.SetBkMode(TRANSPARENT);
    paint(dc);
    return canvas;
}

int DifferingPixels(const Bitmap& a, const Bitmap& b) {
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += a.Pixel(x, y) != b.Pixel(x, y);
    return differing;
}

int InkedPixels(const Bitmap& canvas) {
    int inked = 0;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            inked += canvas.Pixel(x, y) != RGB(255, 255, 255);
    return inked;
}

// Text of the scripts and signs that shape alone is laid out from its characters' own glyphs,
// and comes out as Pango lays it out: the same widths, the same clusters, the same pixels. Text
// that joins, carries marks or would be reordered goes to Pango.
TEST(Shaper, TextThatNeedsNoShapingIsLaidOutAsPangoLaysItOut) {
    const auto font = detail::Realize(PageFont());
    struct Case {
        const char* why;
        std::u16string text;
        Reading reading;
    };
    const Case alone[] = {
        {"English with curly quotes, dashes, an ellipsis and accented letters",
         u"\u201CQuoted\u201D \u2014 it\u2019s a caf\u00E9\u2026 na\u00EFve \u2013 20%",
         Reading::LeftToRight},
        {"Greek and Cyrillic", u"\u0391\u03B2\u03B3 \u0416\u044F\u0437", Reading::LeftToRight},
        {"Japanese and Chinese, which no font of the tests' own has: boxes",
         u"\u65E5\u672C\u8A9E\u306E\u300C\u6587\u7AE0\u300D\u3002", Reading::LeftToRight},
        {"an ideograph beyond the basic plane", u"a\U0002A6D6b", Reading::LeftToRight},
        {"Hebrew from the right, its brackets mirrored",
         u"(\u05E9\u05DC\u05D5\u05DD) \u05E2\u05D5\u05DC\u05DD!", Reading::RightToLeft},
        {"signs alone in a right-to-left line", u"(...)", Reading::RightToLeft},
    };
    for (const Case& c : alone) {
        SCOPED_TRACE(c.why);
        const auto quick = detail::LayOutAlone(*font, font->shapes->alone, c.text, c.reading);
        ASSERT_TRUE(quick) << "laid out without the shaper";
        const auto pango = detail::ShapeWithPango(*font, c.text, c.reading);
        EXPECT_EQ(quick->width(), pango->width());
        EXPECT_EQ(quick->advances(), pango->advances());
        EXPECT_EQ(quick->lefts(), pango->lefts());
        EXPECT_EQ(quick->clusters(), pango->clusters()) << "selections land alike";
        EXPECT_EQ(detail::Measure(*font, c.text, c.reading), pango->width());
        const auto byQuick = Drawn([&](DC& dc) { dc.DrawShaped(10, 5, *quick); });
        const auto byPango = Drawn([&](DC& dc) { dc.DrawShaped(10, 5, *pango); });
        EXPECT_EQ(DifferingPixels(*byQuick, *byPango), 0);
        EXPECT_GT(InkedPixels(*byQuick), 20);
    }
    const Case shaped[] = {
        {"Arabic letters join", u"\u0645\u0631\u062D\u0628\u0627", Reading::RightToLeft},
        {"a combining accent goes on its letter", u"e\u0301", Reading::LeftToRight},
        {"a Hebrew letter in a left-to-right line is reordered", u"a \u05D0\u05D1",
         Reading::LeftToRight},
        {"a digit in a right-to-left line reads left to right", u"\u05D0 12", Reading::RightToLeft},
        {"a thin space takes the font of the text around it", u"a\u2009b", Reading::LeftToRight},
        {"a blank beside a sign the face lacks takes the sign's font", u"\u2600 a",
         Reading::LeftToRight},
        {"so does the ideographic space", u"\u65E5\u3000\u672C", Reading::LeftToRight},
        {"a hyphenation point is drawn otherwise beside a letter", u"\u2027X",
         Reading::LeftToRight},
        {"a control character", u"a\u0001b", Reading::LeftToRight},
        {"a NUL, drawn as a box", std::u16string(u"a\0b", 3), Reading::LeftToRight},
    };
    for (const Case& c : shaped) {
        SCOPED_TRACE(c.why);
        EXPECT_FALSE(detail::LayOutAlone(*font, font->shapes->alone, c.text, c.reading));
        EXPECT_EQ(Shape(PageFont(), c.text, c.reading)->advances(),
                  detail::ShapeWithPango(*font, c.text, c.reading)->advances());
    }
}

// The quick way against Pango over random text of the characters where they may part: Latin (with
// the letters a font joins into ligatures), Greek, Hebrew, Arabic, signs drawn from the fallback
// font (arrows, mathematical and technical signs, pictures, Braille, a pair of mirrored signs),
// ideographs no font has, blanks and other spaces, in the faces the system draws with (DejaVu Sans
// for any other), plain and bold italic, in both directions. Wherever the quick way lays a text out
// its glyphs, their fonts and places, and each unit's advance and left edge are Pango's; and
// measuring a text, whichever way it goes, gives Pango's widths.
TEST(Shaper, TheQuickWayGivesPangosGlyphsAndWidths) {
    std::vector<std::u16string> pool;  // one character each, but the letters a font may join
    for (const char32_t c :
         std::u32string_view(U"afilnorstFTW0.,;:!?'\"()[]-\u00E9\u2019\u2014\u2026"  // Latin
                             U"\u03B1\u03B2\u0436"        // Greek, Cyrillic
                             U"\u05D0\u05D1\u05E9\u05BE"  // Hebrew
                             U"\u0627\u0644\u0645\u064E"  // Arabic, a vowel mark
                             U"\u2192\u21D2\u2211\u2248\u2302\u2500\u25A0\u2600\u263A\u2713\u2800"
                             U"\u2A8F\u2A90"        // a pair FriBidi does not mirror
                             U"\u65E5\u3042\u300C"  // ideographs, CJK punctuation: boxes
                             U"    \u00A0\u2009\u2027\u3000"))  // blanks, other spaces
        pool.push_back(std::u16string(1, char16_t(c)));
    for (const char16_t* ligature : {u"fi", u"fl", u"ffi"})
        pool.push_back(ligature);
    std::vector<Font> fonts;
    for (const char16_t* face : {u"Times New Roman", u"Arial", u"Courier New", u"DejaVu Sans"})
        for (const bool boldItalic : {false, true})
            fonts.push_back({.face = face,
                             .height = -16,
                             .weight = boldItalic ? FW_BOLD : FW_NORMAL,
                             .italic = boldItalic});
    const auto differences = [](const ShapedText& quick, const ShapedText& pango) {
        if (quick.width() != pango.width() || quick.advances() != pango.advances() ||
            quick.lefts() != pango.lefts() || quick.glyphs().size() != pango.glyphs().size())
            return true;
        for (std::size_t i = 0; i < quick.glyphs().size(); ++i) {
            const detail::ShapedGlyph &q = quick.glyphs()[i], &p = pango.glyphs()[i];
            const auto fontOf = [](const ShapedText& text, const detail::ShapedGlyph& g) {
                return g.font == detail::ShapedGlyph::kMissingBox ? nullptr
                                                                  : text.fonts()[g.font].get();
            };
            if (q.index != p.index || q.x != p.x || q.y != p.y || q.unit != p.unit ||
                fontOf(quick, q) != fontOf(pango, p))
                return true;
        }
        return false;
    };
    std::mt19937 random(2024);
    int laidOutAlone = 0;
    std::vector<std::string> differing;  // the text's characters, the direction and the face
    for (const Font& font : fonts) {
        const auto realized = detail::Realize(font);
        for (int n = 0; n < 750; ++n) {
            std::u16string text;
            std::string described;
            for (std::size_t length = 1 + random() % 8; length > 0; --length)
                text += pool[random() % pool.size()];
            for (const char16_t unit : text) {
                char code[8];
                std::snprintf(code, sizeof code, "%04X ", unsigned(unit));
                described += code;
            }
            for (const Reading reading : {Reading::LeftToRight, Reading::RightToLeft}) {
                const auto pango = detail::ShapeWithPango(*realized, text, reading);
                std::vector<int> advances(text.size());
                detail::Advances(*realized, text, reading, advances);
                const auto quick =
                    detail::LayOutAlone(*realized, realized->shapes->alone, text, reading);
                laidOutAlone += bool(quick);
                if ((quick && differences(*quick, *pango)) ||
                    detail::Measure(*realized, text, reading) != pango->width() ||
                    advances != pango->advances())
                    differing.push_back(
                        described +
                        (reading == Reading::RightToLeft ? "from the right in " : "in ") +
                        text::ToUtf8(font.face));
            }
        }
    }
    EXPECT_GT(laidOutAlone, 2000) << "texts the quick way laid out";
    EXPECT_EQ(differing, std::vector<std::string>())
        << differing.size() << " of " << 2 * 750 * fonts.size() << " texts";
}

// Text shaped once is kept: the same text in the same direction is the same object, so a line
// measured and then drawn is shaped once; another direction is shaped apart.
TEST(Shaper, ShapedTextIsKeptAndShared) {
    const std::u16string word = u"\u0645\u0631\u062D\u0628\u0627";
    const auto first = Shape(PageFont(), word, Reading::RightToLeft);
    EXPECT_EQ(Shape(PageFont(), word, Reading::RightToLeft).get(), first.get());
    EXPECT_NE(Shape(PageFont(), word, Reading::LeftToRight).get(), first.get());
    EXPECT_EQ(GetTextExtentPoint(PageFont(), word).cx, first->width());
}

// The cache of a font holds at most two generations of its budget: filled three times over, it
// keeps between one and two budgets' worth, the latest text among it, and a text used again and
// again while the rest comes and goes stays.
TEST(Shaper, TheShapedTextKeptIsBounded) {
    detail::ShapedTexts kept;
    constexpr std::size_t kUnits = 16 * 1024;  // 128 KB of advances and lefts a text
    const auto big = std::make_shared<const ShapedText>(
        0, 0, std::vector<int>(kUnits), std::vector<int>(kUnits), std::vector<LineCluster>(),
        std::vector<detail::ShapedGlyph>(), std::vector<detail::ScaledFontRef>());
    const std::size_t perGeneration = detail::ShapedTexts::kGenerationBytes / big->memoryBytes();
    const auto name = [](std::size_t i) { return u"text " + text::FromUtf8(std::to_string(i)); };
    const std::size_t count = 3 * perGeneration;
    for (std::size_t i = 0; i < count; ++i) {
        kept.Keep(name(i), Reading::LeftToRight, big);
        if (i % (perGeneration / 2) == 0) {
            EXPECT_TRUE(kept.Find(name(0), Reading::LeftToRight)) << "used again at " << i;
        }
    }
    EXPECT_TRUE(kept.Find(name(count - 1), Reading::LeftToRight));
    EXPECT_FALSE(kept.Find(name(count - 1), Reading::RightToLeft));
    std::size_t found = 0;
    for (std::size_t i = count; i-- > 1;)
        found += bool(kept.Find(name(i), Reading::LeftToRight));
    EXPECT_GE(found, perGeneration / 2);
    EXPECT_LE(found, 2 * perGeneration);
    EXPECT_FALSE(kept.Find(name(1), Reading::LeftToRight)) << "the first texts are gone";
}

// A layout that places each character itself draws the clusters of shaped text where it puts
// them: at the text's own lefts it is the text as DrawShaped draws it, drawn in two pieces
// (where a tag or the selection cuts a word) the same, and a cluster moved right by some pixels
// is drawn that much further right.
TEST(Shaper, EachClusterIsDrawnWhereItsLeftEdgeIsGiven) {
    const std::u16string word = u"\u0645\u0631\u062D\u0628\u0627 \u05D0\u05D1";
    const auto shaped = Shape(PageFont(), word, Reading::RightToLeft);
    std::vector<int> lefts;
    for (int left : shaped->lefts())
        lefts.push_back(40 + left);
    const auto whole = Drawn([&](DC& dc) { dc.DrawShaped(40, 5, *shaped); });
    const auto byClusters =
        Drawn([&](DC& dc) { dc.DrawClusters(5, *shaped, 0, word.size(), lefts); });
    SaveForReview(*whole, "shaper_clusters");
    EXPECT_GT(InkedPixels(*whole), 40);
    EXPECT_EQ(DifferingPixels(*whole, *byClusters), 0);
    const auto inTwoPieces = Drawn([&](DC& dc) {
        dc.DrawClusters(5, *shaped, 0, 3, std::span(lefts).first(3));
        dc.DrawClusters(5, *shaped, 3, word.size(), std::span(lefts).subspan(3));
    });
    EXPECT_LE(DifferingPixels(*whole, *inTwoPieces), 4) << "where the cut letters' ink meets";

    // The Hebrew letters (the last two units) moved 100 pixels right.
    std::vector<int> moved = lefts;
    moved[word.size() - 2] += 100;
    moved[word.size() - 1] += 100;
    const auto apart = Drawn([&](DC& dc) { dc.DrawClusters(5, *shaped, 0, word.size(), moved); });
    const int hebrewLeft = lefts[word.size() - 1];
    const int hebrewRight = lefts[word.size() - 2] + shaped->advances()[word.size() - 2];
    int mismatched = 0;
    for (int y = 0; y < whole->height(); ++y) {
        for (int x = hebrewLeft - 1; x <= hebrewRight; ++x) {
            mismatched += whole->Pixel(x, y) != apart->Pixel(x + 100, y);
            mismatched += apart->Pixel(x, y) != RGB(255, 255, 255);
        }
    }
    EXPECT_EQ(mismatched, 0);
}

// Threads shape at once, each in a Pango context of its own, and all come to the same widths as
// one thread alone.
TEST(Shaper, ThreadsShapeAtOnceAlike) {
    const std::vector<std::u16string> lines = {
        u"\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645",
        u"e\u0301t\u00E9 \u05D0\u05D1 12",
        u"\u0628\u064E\u064A\u0652\u062A (3)",
    };
    const auto font = detail::Realize(PageFont());
    std::vector<std::vector<int>> expected;
    for (const auto& line : lines)
        expected.push_back(detail::ShapeWithPango(*font, line, Reading::RightToLeft)->advances());
    constexpr int kThreads = 4, kRounds = 50;
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                for (std::size_t i = 0; i < lines.size(); ++i) {
                    const auto shaped =
                        round % 2 == 0
                            ? detail::ShapeWithPango(*font, lines[i], Reading::RightToLeft)
                            : Shape(PageFont(), lines[i], Reading::RightToLeft);
                    mismatches[t] += shaped->advances() != expected[i];
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(kThreads, 0));
}

// Threads shaping, measuring and drawing in many fonts at once: 288 variants (six faces, plain and
// bold italic, 24 sizes), more than the fonts the layer keeps realised and the scaled fonts cairo
// holds over (256 each), so that fonts are let go on one thread while others draw from the same
// faces. Each thread goes through them in an order of its own, and every line comes out as one
// thread alone shapes it afterwards.
TEST(Shaper, ThreadsShapeInManyFontsAtOnceAlike) {
    // Arabic first, so that the line goes to Pango without its Latin letters asked for alone.
    const std::u16string line = u"\u0645\u0631\u062D\u0628\u0627 \u05D0\u05D1 Ab";
    std::vector<Font> fonts;
    for (const char16_t* face : {u"Times New Roman", u"Arial", u"Courier New", u"DejaVu Sans",
                                 u"DejaVu Serif", u"DejaVu Sans Mono"})
        for (const bool boldItalic : {false, true})
            for (int height = 8; height < 32; ++height)
                fonts.push_back({.face = face,
                                 .height = -height,
                                 .weight = boldItalic ? FW_BOLD : FW_NORMAL,
                                 .italic = boldItalic});
    // A line's width and its font's height, which tell one font's layout from another's.
    const auto measured = [&](const Font& font) {
        return Shape(font, line, Reading::RightToLeft)->width() +
               1000 * GetTextMetrics(font).tmHeight;
    };
    constexpr std::size_t kStrides[] = {1, 5, 7, 11};  // none shares a factor with 288
    std::vector<std::vector<int>> widths(std::size(kStrides), std::vector<int>(fonts.size()));
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < std::size(kStrides); ++t) {
        threads.emplace_back([&, t] {
            DC dc(std::make_shared<Bitmap>(200, 40, RGB(255, 255, 255)));
            for (std::size_t k = 0; k < fonts.size(); ++k) {
                const std::size_t i = (k * kStrides[t] + t * 97) % fonts.size();
                dc.SelectFont(fonts[i]);
                dc.TextOut(0, 0, line, Reading::RightToLeft);
                widths[t][i] = measured(fonts[i]);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    std::vector<int> alone(fonts.size());
    for (std::size_t i = 0; i < fonts.size(); ++i)
        alone[i] = measured(fonts[i]);
    for (std::size_t t = 0; t < std::size(kStrides); ++t)
        EXPECT_EQ(widths[t], alone) << "thread " << t;
}

// A thread may still shape while the process exits (a browser's thread painting its page), after
// the font map went with the statics: it is made again for it, and the text comes out as before.
// Under the sanitizers the run's status is also the leak checker's: what the libraries made for
// that thread, kept to the very end, is no leak, and neither is anything they made before.
int ShapeAsTheProcessExits(const std::vector<std::string>&) {
    static const std::u16string line = u"\u0645\u0631\u062D\u0628\u0627 \u05D0\u05D1 (12)";
    static std::vector<int>* before = nullptr;
    std::atexit([] {  // before anything the shaping uses is made, so it runs after all of it went
        std::thread painter([] {
            const auto font = detail::Realize(PageFont());
            const auto after = detail::ShapeWithPango(*font, line, Reading::RightToLeft);
            if (!before || after->advances() != *before) std::_Exit(2);
        });
        painter.join();
    });
    const auto font = detail::Realize(PageFont());
    before =
        new std::vector<int>(detail::ShapeWithPango(*font, line, Reading::RightToLeft)->advances());
    return 0;
}

const bool kShapesAsTheProcessExits =
    vl::testing::RegisterChildEntry("shape-as-the-process-exits", ShapeAsTheProcessExits);

// The status a fresh run of the test program that runs `entry` ends with; -1000 when it still
// runs after a minute.
int FreshRunStatus(const char* entry) {
    vl::testing::ChildProcess child(vl::testing::FreshRun{entry, {}});
    return child.Wait(60000);
}

TEST(Shaper, AThreadShapesAsTheProcessExits) {
    ASSERT_TRUE(kShapesAsTheProcessExits);
    EXPECT_EQ(FreshRunStatus("shape-as-the-process-exits"), 0)
        << "2: shaped otherwise at exit; another status under the sanitizers: a leak";
}

// The end waits for the font map to go within its deadline, not for ever: a neighbour that never
// lets it go (a reference held to the end, as a thread of Pango's that hung would hold one) leaves
// the end waiting its five seconds, and the process ends. What the font map keeps then is kept on
// purpose: the leak checker leaves this process alone.
int HoldTheFontMapToTheEnd(const std::vector<std::string>&) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();
#endif
    const auto libraries = detail::LockTextLibraries();
    g_object_ref(pango_context_get_font_map(libraries.context()));
    return 0;
}

const bool kHoldsTheFontMap =
    vl::testing::RegisterChildEntry("hold-the-font-map-to-the-end", HoldTheFontMapToTheEnd);

TEST(Shaper, TheEndWaitsForTheFontMapNoLongerThanItsDeadline) {
    ASSERT_TRUE(kHoldsTheFontMap);
    EXPECT_EQ(FreshRunStatus("hold-the-font-map-to-the-end"), 0);
}

}  // namespace
}  // namespace vl::gdi::testing::shaper
