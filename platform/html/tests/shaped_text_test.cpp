// Text of joined and right-to-left scripts on a page set in the page's font: a word's box is as
// wide as its shaped glyphs, a right-to-left word reads from the right, and a point over a
// letter finds it where it is drawn. The fonts are the tests' own (cmake/TestFonts.cmake); the
// view is 400 wide, so a right-to-left line ends at 392.
#include <gtest/gtest.h>

#include "platform/html/browser/page_font.h"
#include "platform/html/tests/page.h"

namespace vl::html::testing::shaped_text {
namespace {

constexpr long kRightMargin = 392;

// Hebrew "alef bet gimel", "dalet he vav"; Arabic "marhaba" and "bi-l-alam" (letters that join).
constexpr const char* kHebrewFirst = "\xD7\x90\xD7\x91\xD7\x92";
constexpr const char* kHebrewSecond = "\xD7\x93\xD7\x94\xD7\x95";
constexpr const char* kArabicFirst = "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7";
constexpr const char* kArabicSecond = "\xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85";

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

}  // namespace
}  // namespace vl::html::testing::shaped_text
