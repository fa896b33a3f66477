// Text of joined and right-to-left scripts on a page set in the page's font: a word's box is as
// wide as its shaped glyphs, a right-to-left word reads from the right, and a point over a
// letter finds it where it is drawn. The fonts are the tests' own (cmake/TestFonts.cmake); the
// view is 400 wide, so a right-to-left line ends at 392.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/shaper.h"
#include "platform/html/browser/page_font.h"
#include "platform/html/browser/page_painter.h"
#include "platform/html/tests/page.h"

namespace vl::html::testing::shaped_text {
namespace {

constexpr long kRightMargin = 392;

// Hebrew "alef bet gimel", "dalet he vav"; Arabic "marhaba" and "bi-l-alam" (letters that join).
constexpr const char* kHebrewFirst = "\xD7\x90\xD7\x91\xD7\x92";
constexpr const char* kHebrewSecond = "\xD7\x93\xD7\x94\xD7\x95";
constexpr const char* kArabicFirst = "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7";
constexpr const char* kArabicSecond = "\xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85";

// Fourteen Hebrew words, "lemunach" first: enough to wrap a paragraph of the 400-wide view.
constexpr const char* kHebrewWords =
    "\xD7\x9C\xD7\x9E\xD7\x95\xD7\xA0\xD7\x97 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D "
    "\xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D \xD7\xA1\xD7\xA4\xD7\xA8 "
    "\xD7\xA7\xD7\xA8\xD7\x99\xD7\x90\xD7\x94 \xD7\x93\xD7\xA3 "
    "\xD7\x98\xD7\xA7\xD7\xA1\xD7\x98 \xD7\x9E\xD7\x99\xD7\x9C\xD7\x94 "
    "\xD7\x94\xD7\x93\xD7\xA3 \xD7\xA0\xD7\xA7\xD7\xA8\xD7\x90 "
    "\xD7\x91\xD7\xA7\xD7\x95\xD7\x9C \xD7\x94\xD7\x99\xD7\x95\xD7\x9D "
    "\xD7\x9E\xD7\x97\xD7\xA8 \xD7\x90\xD7\xAA\xD7\x9E\xD7\x95\xD7\x9C";

Page ViewedPage(const std::string& html) {
    Page page(html);
    page.doc->resizeView(400, 300);
    return page;
}

Sides Box(const Page& page, const std::string& what) {
    const auto rects = Rects(*page.find(what));
    EXPECT_EQ(rects.size(), 1u) << what;
    return rects.empty() ? Sides{} : rects[0];
}

int ShapedWidth(const std::string& word) {
    return gdi::GetTextExtentPoint(PageFont(), U16(word)).cx;
}

// A word's box is as wide as the font draws it: Arabic in its joined forms (narrower here than
// its letters one by one), a vowel mark taking no room of its own.
TEST(ShapedText, AWordsBoxIsAsWideAsItsShapedGlyphs) {
    const struct {
        const char* why;
        std::string html;
        std::string word;
    } cases[] = {
        {"Latin", "<p>Vocaline reads</p>", "Vocaline"},
        {"Arabic, joined", std::string("<p dir=rtl>") + kArabicFirst + "</p>", kArabicFirst},
        {"Arabic in a left-to-right paragraph",
         std::string("<p>say ") + kArabicSecond + " here</p>", kArabicSecond},
        {"Arabic with vowel marks (bayt with fatha and sukun)",
         "<p dir=rtl>\xD8\xA8\xD9\x8E\xD9\x8A\xD9\x92\xD8\xAA</p>",
         "\xD8\xA8\xD9\x8E\xD9\x8A\xD9\x92\xD8\xAA"},
        {"Hebrew", std::string("<p dir=rtl>") + kHebrewFirst + "</p>", kHebrewFirst},
    };
    for (const auto& c : cases) {
        const Page page = ViewedPage(c.html);
        const Sides box = Box(page, c.word);
        EXPECT_EQ(box[2] - box[0], ShapedWidth(c.word)) << c.why;
    }
    // What the joined forms change: the letters one by one are wider.
    int isolated = 0;
    for (char16_t letter : U16(kArabicFirst))
        isolated += gdi::GetTextExtentPoint(PageFont(), {&letter, 1}).cx;
    EXPECT_GT(isolated, ShapedWidth(kArabicFirst));
}

// Right-to-left words read from the right: in a right-to-left paragraph (by dir, dir="auto" on
// a paragraph that starts with Hebrew, or the style's direction) the first word ends at the right
// margin with its first letter rightmost and the second word left of it; in a left-to-right
// paragraph a Hebrew phrase is reversed in its place, and Latin in a right-to-left one keeps its
// order.
TEST(ShapedText, RightToLeftWordsReadFromTheRight) {
    const std::string hebrew = std::string(kHebrewFirst) + " " + kHebrewSecond;
    const std::string arabic = std::string(kArabicFirst) + " " + kArabicSecond;
    const struct {
        const char* why;
        std::string html;
        std::string first, second;  // in reading order
        bool atRightMargin;         // the first word ends at the right margin
    } cases[] = {
        {"dir=rtl", "<p dir=rtl>" + hebrew + "</p>", kHebrewFirst, kHebrewSecond, true},
        {"dir=auto, Hebrew first", "<p dir=auto>" + hebrew + "</p>", kHebrewFirst, kHebrewSecond,
         true},
        {"the style's direction", "<p style=\"color: red; direction: RTL\">" + hebrew + "</p>",
         kHebrewFirst, kHebrewSecond, true},
        {"the style's direction over dir", "<p dir=ltr style=\"direction:rtl\">" + hebrew + "</p>",
         kHebrewFirst, kHebrewSecond, true},
        {"the style's direction as CSS reads it: an escape decoded, an invalid one dropped",
         "<p style=\"direction: \\72 tl; direction: ltr ltr\">" + hebrew + "</p>", kHebrewFirst,
         kHebrewSecond, true},
        {"Arabic", "<p dir=rtl>" + arabic + "</p>", kArabicFirst, kArabicSecond, true},
        {"a Hebrew phrase in a left-to-right paragraph", "<p>See " + hebrew + " here</p>",
         kHebrewFirst, kHebrewSecond, false},
        {"Latin after Hebrew in a right-to-left paragraph",
         "<p dir=rtl>" + std::string(kHebrewFirst) + " Latin</p>", kHebrewFirst, "Latin", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const Page page = ViewedPage(c.html);
        const Sides first = Box(page, c.first), second = Box(page, c.second);
        EXPECT_LE(second[2], first[0]) << "the second word stands left of the first";
        if (c.atRightMargin) {
            EXPECT_EQ(first[2], kRightMargin);
        }
        // The first letter is the rightmost of its word.
        const std::u16string word = U16(c.first);
        const Sides letter = Box(page, U8(word.substr(0, 1)));
        EXPECT_EQ(letter[2], first[2]);
        EXPECT_LT(letter[0], letter[2]);
    }
    // dir="auto" on a paragraph that starts with a Latin letter reads left to right.
    const Page latinFirst = ViewedPage("<p dir=auto>Hello " + hebrew + "</p>");
    EXPECT_EQ(Box(latinFirst, "Hello")[0], 8);
}

// A point over a letter finds it where it is drawn: over each word of a right-to-left line, that
// word; right of its text (where its reading starts), the line's start; left of it, its end.
TEST(ShapedText, APointFindsTheLetterDrawnUnderIt) {
    const std::string html = std::string("<p dir=rtl>") + kArabicFirst + " " + kArabicSecond + " " +
                             kHebrewFirst + "</p><p>Next</p>";
    const Page page = ViewedPage(html);
    for (const std::string word : {kArabicFirst, kArabicSecond, kHebrewFirst}) {
        const Sides box = Box(page, word);
        for (long x : {box[0] + 1, (box[0] + box[2]) / 2, box[2] - 1}) {
            auto r = page.all();
            ASSERT_TRUE(r->moveToPoint(x, (box[1] + box[3]) / 2)) << x;
            r->expand(u"word");
            EXPECT_EQ(U8(r->text()), word + (word == kHebrewFirst ? "" : " ")) << x;
        }
    }
    // Just inside the first letter's right edge: a caret before the first letter.
    const Sides first = Box(page, kArabicFirst);
    const auto start = page.all();
    start->collapse(true);
    const auto caretAt = [&](long x) {
        auto r = page.all();
        EXPECT_TRUE(r->moveToPoint(x, (first[1] + first[3]) / 2)) << x;
        return r;
    };
    const auto samePlace = [](const TextRange& a, const TextRange& b) {
        return a.compareEndPoints(u"StartToStart", b) == 0 &&
               a.compareEndPoints(u"EndToEnd", b) == 0;
    };
    EXPECT_TRUE(samePlace(*caretAt(first[2] - 1), *start));
    EXPECT_TRUE(samePlace(*caretAt(396), *start)) << "right of the text";
    auto end = page.find(kHebrewFirst);
    end->collapse(false);
    EXPECT_TRUE(samePlace(*caretAt(4), *end)) << "left of the text";
}

// The page painted as its browser paints it, 400 x 300.
std::shared_ptr<gdi::Bitmap> Painted(const Page& page) {
    auto picture = std::make_shared<gdi::Bitmap>(400, 300, RGB(255, 255, 255));
    gdi::DC dc(picture);
    detail::PaintPage(dc, *page.doc->tree(), {0, 0, 400, 300});
    return picture;
}

// Each word of the body's text (its characters between blanks) drawn as the font draws it on its
// own, read from the right, at the box the layout gives it: what the page must look like.
std::shared_ptr<gdi::Bitmap> EachWordInItsBox(const Page& page) {
    auto picture = std::make_shared<gdi::Bitmap>(400, 300, RGB(255, 255, 255));
    gdi::DC dc(picture);
    dc.SelectFont(PageFont());
    dc.SetBkMode(gdi::TRANSPARENT);
    std::istringstream words(U8(page.all()->text()));
    std::map<std::string, int> seen;
    for (std::string word; words >> word;) {
        for (const Sides& box : Rects(*page.find(word, seen[word]++)))
            dc.TextOut(int(box[0]), int(box[1]), U16(word), gdi::Reading::RightToLeft);
    }
    return picture;
}

// Whether two pixels differ by more than the shade where two pieces of a word's ink meet: the
// pieces (split by a tag) are drawn one over the other, where the whole word is drawn at once.
bool Differs(COLORREF a, COLORREF b) {
    const auto apart = [](int x, int y) { return std::abs(x - y) > 32; };
    return apart(GetRValue(a), GetRValue(b)) || apart(GetGValue(a), GetGValue(b)) ||
           apart(GetBValue(a), GetBValue(b));
}

// A right-to-left paragraph that wraps draws every word where its box stands, as the font draws
// it, whatever begins the paragraph: the blank after a first number stays blank, a numbered
// item's period and a bracket stay beside their number, a word that a tag cuts stays joined with
// the blank before it, and no line reaches past the right margin.
TEST(ShapedText, AWrappedRightToLeftParagraphDrawsEachWordInItsBox) {
    const std::string hebrew = kHebrewWords;
    const std::string arabic =
        "\xD9\x84\xD9\x85\xD8\xB5\xD8\xB7\xD9\x84\xD8\xAD \xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 "
        "\xD9\x83\xD8\xAA\xD8\xA7\xD8\xA8 \xD9\x82\xD8\xB1\xD8\xA7\xD8\xA1\xD8\xA9 "
        "\xD8\xB5\xD9\x81\xD8\xAD\xD8\xA9 \xD8\xA7\xD9\x84\xD8\xB9\xD9\x88\xD9\x84\xD9\x85\xD8\xA9 "
        "\xD9\x84\xD9\x84\xD8\xAA\xD8\xB9\xD8\xA8\xD9\x8A\xD8\xB1 \xD9\x85\xD9\x82\xD8\xA7\xD9\x84 "
        "\xD9\x85\xD9\x82\xD8\xAF\xD9\x85\xD8\xA9 \xD9\x86\xD8\xB5 \xD9\x81\xD9\x8A "
        "\xD8\xA7\xD9\x84\xD9\x84\xD8\xBA\xD8\xA9 "
        "\xD9\x88\xD8\xA7\xD9\x84\xD9\x83\xD9\x84\xD9\x85\xD8\xA9";
    // "bi-l-alam", its second half in bold.
    const std::string cutWord = "\xD8\xA8\xD8\xA7\xD9\x84<b>\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85</b>";
    const struct {
        const char* why;
        std::string html;
    } cases[] = {
        {"a number first", "<p dir=rtl>0 " + hebrew + "</p>"},
        {"a year first", "<p dir=rtl>2024 " + hebrew + "</p>"},
        {"a numbered item", "<p dir=rtl>1. " + hebrew + "</p>"},
        {"a bracketed number", "<p dir=rtl>(3) " + hebrew + "</p>"},
        {"a Latin word first", "<p dir=rtl>HTML " + arabic + "</p>"},
        {"an inline element first", "<p dir=rtl><b>XML</b> " + hebrew + "</p>"},
        {"an Arabic word cut by a tag",
         "<p dir=rtl>" + arabic + " " + cutWord + " " + arabic + "</p>"},
        {"a left-to-right paragraph with a Hebrew phrase",
         "<p>Words " + hebrew + " and more words</p>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const Page page = ViewedPage(c.html);
        const auto painted = Painted(page);
        const auto expected = EachWordInItsBox(page);
        int differing = 0, pastMargin = 0;
        for (int y = 0; y < 300; ++y) {
            for (int x = 0; x < 400; ++x) {
                differing += Differs(painted->Pixel(x, y), expected->Pixel(x, y));
                pastMargin += x > kRightMargin && painted->Pixel(x, y) != RGB(255, 255, 255);
            }
        }
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(pastMargin, 0);
        EXPECT_GT(Rects(*page.all()).size(), 1u) << "the paragraph wraps";
    }
}

// The same paragraphs placed as a browser places them, piece by piece in reading order from the
// right margin: one blank's width between words, none between a number and its period or
// brackets (in a right-to-left paragraph the period of "1." stands left of the 1, and the
// brackets of "(3)" either side of the 3, mirrored), a first piece that is a number, a Latin
// word or an element at the right margin, and a word cut by a tag in two halves that touch.
TEST(ShapedText, AWrappedRightToLeftParagraphKeepsItsBlanksAndSigns) {
    const std::string hebrew = kHebrewWords;
    const std::string lemunach = "\xD7\x9C\xD7\x9E\xD7\x95\xD7\xA0\xD7\x97";  // its first word
    const std::string arabic = std::string(kArabicFirst) + " " + kArabicSecond + " " +
                               kArabicFirst + " " + kArabicSecond + " " + kArabicFirst + " " +
                               kArabicSecond + " " + kArabicFirst + " " + kArabicSecond;
    const std::string bi = "\xD8\xA8\xD8\xA7\xD9\x84";            // "bi-l-"
    const std::string alam = "\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85";  // "alam", in bold
    const int blank = ShapedWidth(" ");
    struct Piece {
        std::string text;
        int occurrence = 0;
        int gapBefore = 0;  // pixels between it and the piece before it (right of it)
    };
    const struct {
        const char* why;
        std::string html;
        std::vector<Piece> pieces;  // in reading order, the first at the right margin
    } cases[] = {
        {"a number first", "<p dir=rtl>0 " + hebrew + "</p>", {{"0"}, {lemunach, 0, blank}}},
        {"a year first", "<p dir=rtl>2024 " + hebrew + "</p>", {{"2024"}, {lemunach, 0, blank}}},
        {"a numbered item: its period left of the number",
         "<p dir=rtl>1. " + hebrew + "</p>",
         {{"1"}, {"."}, {lemunach, 0, blank}}},
        {"a bracketed number: each bracket beside the 3, none under it",
         "<p dir=rtl>(3) " + hebrew + "</p>",
         {{"("}, {"3"}, {")"}, {lemunach, 0, blank}}},
        {"a Latin word first",
         "<p dir=rtl>HTML " + arabic + "</p>",
         {{"HTML"}, {kArabicFirst, 0, blank}, {kArabicSecond, 0, blank}}},
        {"an inline element first",
         "<p dir=rtl><b>XML</b> " + hebrew + "</p>",
         {{"XML"}, {lemunach, 0, blank}}},
        {"an Arabic word cut by a tag, after a blank",
         "<p dir=rtl>" + std::string(kArabicFirst) + " " + bi + "<b>" + alam + "</b> " + arabic +
             "</p>",
         {{kArabicFirst}, {bi, 0, blank}, {alam}, {kArabicFirst, 1, blank}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const Page page = ViewedPage(c.html);
        ASSERT_GT(Rects(*page.all()).size(), 1u) << "the paragraph wraps";
        long right = kRightMargin;  // where the next piece must end
        for (const Piece& piece : c.pieces) {
            const auto rects = Rects(*page.find(piece.text, piece.occurrence));
            ASSERT_EQ(rects.size(), 1u) << piece.text;
            EXPECT_EQ(rects[0][2], right - piece.gapBefore) << piece.text;
            EXPECT_LT(rects[0][0], rects[0][2]) << piece.text;
            right = rects[0][0];
        }
    }
}

// What the layout hands the font to shape: nothing for a paragraph whose every character shapes
// alone and keeps its place (English with an image, curly quotes and dashes; Japanese), and for
// any other its words, never a piece longer than 512 characters, however long the paragraph.
TEST(ShapedText, TheLayoutShapesWordsOnlyWhereTheyNeedIt) {
    struct ShapingLog : FixedFontMetrics {
        void advances(std::u32string_view text, bool rightToLeft,
                      std::span<int> widths) const override {
            ++calls;
            longest = std::max(longest, text.size());
            FixedFontMetrics::advances(text, rightToLeft, widths);
        }
        bool shapesAlone(char32_t c) const override { return gdi::ShapesAlone(c); }
        mutable std::size_t calls = 0, longest = 0;
    };
    struct Scoped {
        std::shared_ptr<ShapingLog> log = std::make_shared<ShapingLog>();
        Scoped() { SetFontMetrics(log); }
        ~Scoped() { SetFontMetrics(nullptr); }
    };
    const auto shapingOf = [](const std::string& html) {
        const Scoped scoped;
        const Page page = ViewedPage(html);
        EXPECT_FALSE(Rects(*page.all()).empty());
        return *scoped.log;
    };
    const struct {
        const char* why;
        std::string html;
        bool shaped;
    } cases[] = {
        {"English with an image, curly quotes, a dash and an ellipsis",
         "<p>\xE2\x80\x9CQuoted\xE2\x80\x9D \xE2\x80\x94 a <img width=20 height=10> it\xE2\x80\x99s"
         "\xE2\x80\xA6</p>",
         false},
        {"Japanese",
         "<p>\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE6\x96\x87"
         "\xE7\xAB\xA0\xE3\x80\x82</p>",
         false},
        {"a Hebrew phrase", "<p>See " + std::string(kHebrewFirst) + " here</p>", true},
        {"a combining accent", "<p>cafe\xCC\x81</p>", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shapingOf(c.html).calls > 0, c.shaped) << c.why;

    // A paragraph of 300 KB of Hebrew, Latin and numbers, with 20,000 Arabic letters in a row.
    std::string mixed = "<p>";
    for (int i = 0; i < 10'000; ++i)
        mixed += std::string(kHebrewFirst) + " word 12 " + kArabicFirst + " ";
    for (int i = 0; i < 4'000; ++i)
        mixed += kArabicFirst;
    const ShapingLog log = shapingOf(mixed + "</p>");
    EXPECT_GT(log.calls, 30'000u);
    EXPECT_LE(log.longest, 512u);
}

}  // namespace
}  // namespace vl::html::testing::shaped_text
