// Geometry of small pages: line rectangles, range metrics, moveToPoint, elementFromPoint,
// element boxes, scrolling and zoom. The fixed font metrics make the numbers: lines 18 high,
// blanks and narrow letters 4 wide, lower-case letters 8, m and w 12; the body's margin is 8
// and a paragraph keeps 9 from the next.
#include <gtest/gtest.h>

#include <tuple>

#include "platform/html/page_display.h"
#include "platform/html/tests/page.h"
#include "platform/win/registry.h"

namespace vl::html::testing {
namespace {

// At 120 pixels wide the paragraph wraps after "three": "one two three " | "four five six".
constexpr const char* kWrapped = "<p id=p1>one <b id=b>two <i id=i>three</i></b> four five six</p>";
// The image makes its line 30 high: 53 to 83, the text standing at 65 to 83.
constexpr const char* kWithImage = "<p id=p2>see <img id=img src=a width=40 height=30> it</p>";

// With margins of 8 on both sides, the default width of 120 leaves lines running from 8 to 112,
// which is 104 pixels for text.
Page ViewedPage(std::string_view html, long width = 120, long height = 300) {
    Page page(html);
    page.doc->resizeView(width, height);
    return page;
}

void SetZoomFactor(std::uint32_t factor) {
    // The setting is in thousandths of a percent, so 125000 means 125%. A failed ASSERT returns
    // from this helper but not from the test that called it.
    ASSERT_EQ(win::registry::WriteDword(win::registry::HKEY_CURRENT_USER,
                                        u"Software\\Microsoft\\Internet Explorer\\Zoom",
                                        u"ZoomFactor", factor),
              ERROR_SUCCESS);
}

// The word that a caret put at the point is in, or "<fails>".
std::string WordAt(const Page& page, long x, long y) {
    // The range starts as the whole page, moveToPoint shrinks it to a caret, and expand grows that
    // to the word around it. The text includes the blank after a word, so callers compare with
    // "one " and not "one".
    auto r = page.all();
    if (!r->moveToPoint(x, y)) return "<fails>";
    r->expand(u"word");
    return U8(r->text());
}

std::string TagAt(const Page& page, long x, long y) {
    auto e = page.doc->elementFromPoint(x, y);
    if (!e) return "<none>";
    auto id = e->getAttribute(u"id");
    const auto tag = U8(e->tagName());
    // An id that reads as an integer is held as a number and not as text, so such an element is
    // reported by its tag alone.
    if (id && std::holds_alternative<std::u16string>(*id))
        return tag + "#" + text::ToUtf8(std::get<std::u16string>(*id));
    return tag;
}

TEST(Geometry, AWrappedParagraphHasOneRectanglePerLine) {
    const FixedMetrics fixed;
    const Page page = ViewedPage(kWrapped);
    // The first line is one 24, blank 4, two 24, blank 4, three 32, which is 88 from 8 to 96.
    // After another blank, four would end at 124, past the margin at 112, so it starts the second
    // line at 26.
    const struct {
        const char* range;
        std::vector<Sides> rects;
    } cases[] = {
        {"one two three four five six", {{8, 8, 96, 26}, {8, 26, 84, 44}}},
        {"one ", {{8, 8, 36, 26}}},
        {"three ", {{64, 8, 96, 26}}},  // the blank where the line wraps takes no width
        {"four ", {{8, 26, 36, 44}}},
        {"six", {{64, 26, 84, 44}}},
        {"three four", {{64, 8, 96, 26}, {8, 26, 32, 44}}},
        {"", {}},  // a collapsed range has none
    };
    for (const auto& c : cases)
        EXPECT_EQ(Rects(*page.find(c.range)), c.rects) << c.range;
}

TEST(Geometry, ARangeEndingJustAfterALineBreakGetsAnEmptyRectangleOnTheNextLine) {
    const FixedMetrics fixed;
    const struct {
        const char* rule;
        const char* html;
        const char* range;  // the range is this text and one more position, the break
        std::vector<Sides> rects;
    } cases[] = {
        {"a block boundary: the next paragraph starts 9 lower",
         "<p>end.</p><p>Next</p>",
         "end.",
         {{8, 8, 36, 26}, {8, 35, 8, 53}}},
        {"a BR", "a<br>b", "a", {{8, 8, 16, 26}, {8, 26, 8, 44}}},
        {"a BR at the end of the page", "a<br>", "a", {{8, 8, 16, 26}, {8, 26, 8, 44}}},
    };
    for (const auto& c : cases) {
        const Page page = ViewedPage(c.html);
        auto r = page.find(c.range);
        // The found text stops before the break. One more character takes the end over it, to the
        // start of the next line, where the expected rectangle has equal left and right sides.
        r->moveEnd(u"character", 1);
        EXPECT_EQ(Rects(*r), c.rects) << c.rule;
        // The rectangles span two lines, but the height is that of the first alone, 18.
        EXPECT_EQ(r->boundingHeight(), 18) << c.rule << ": the bounds leave the caret out";
    }
}

// A right-to-left block's lines end at the right margin (112 in a view 120 wide); their words
// keep their order, and a point over each still finds it.
TEST(Geometry, TheLinesOfARightToLeftBlockEndAtTheRightMargin) {
    const FixedMetrics fixed;
    // Each left side is 112 less the width of what follows on the line. The wrapped second line is
    // 24 + 4 + 24 + 4 + 20 = 76 wide, so it starts at 36, and four covers 36 to 60.
    const struct {
        const char* rule;
        const char* html;
        const char* range;
        std::vector<Sides> rects;
    } cases[] = {
        {"one line", "<p dir=rtl>one two</p>", "two", {{88, 8, 112, 26}}},
        {"each line of a wrapped paragraph (the wrapping blank takes no width)",
         "<p dir=rtl>one two three four five six</p>",
         "three four",
         {{80, 8, 112, 26}, {36, 26, 60, 44}}},
        {"the direction of a block around it",
         "<div dir=rtl><p>ab</p></div>",
         "ab",
         {{96, 8, 112, 26}}},
        {"of the page", "<html dir=RTL><body><p>ab</p>", "ab", {{96, 8, 112, 26}}},
        {"the value read without case or blanks",
         "<p dir=' Rtl '>ab</p>",
         "ab",
         {{96, 8, 112, 26}}},
        {"a left-to-right block inside it",
         "<div dir=rtl><p dir=ltr>ab</p></div>",
         "ab",
         {{8, 8, 24, 26}}},
        {"an inline element's direction leaves its block's alignment",
         "<p>ab <span dir=rtl>cd</span></p>",
         "cd",
         {{28, 8, 44, 26}}},
        {"an unknown direction is the block's",
         "<div dir=rtl><p dir=up>ab</p></div>",
         "ab",
         {{96, 8, 112, 26}}},
    };
    for (const auto& c : cases) {
        const Page page = ViewedPage(c.html);
        EXPECT_EQ(Rects(*page.find(c.range)), c.rects) << c.rule;
    }
    const Page page = ViewedPage("<p dir=rtl>one two three four five six</p>");
    for (const char* word : {"one ", "three ", "four ", "six"}) {
        // The middle of the word's own box is the test point, so the check goes from text to place
        // and back. The at() call throws if there is no rectangle.
        const Sides box = Rects(*page.find(word)).at(0);
        EXPECT_EQ(WordAt(page, (box[0] + box[2]) / 2, (box[1] + box[3]) / 2), word);
    }
}

TEST(Geometry, RangeMetricsAreTheBoundsAndWhereTheRangeStarts) {
    const FixedMetrics fixed;
    const Page page = ViewedPage(kWrapped);
    // The range covers the end of one line and the start of the next. Its bounds run from 8 to 96
    // and 8 to 44, while the offsets give its first character at 64, 8.
    auto r = page.find("three four");
    EXPECT_EQ(r->boundingLeft(), 8);
    EXPECT_EQ(r->boundingTop(), 8);
    EXPECT_EQ(r->boundingWidth(), 88);
    EXPECT_EQ(r->boundingHeight(), 36);
    EXPECT_EQ(r->offsetLeft(), 64);
    EXPECT_EQ(r->offsetTop(), 8);
    auto caret = page.find("four");
    // The caret falls where the line wraps. It's reported at the start of the second line, 8, 26,
    // and not at the end of the first.
    caret->collapse(true);
    EXPECT_EQ(caret->boundingLeft(), 8);
    EXPECT_EQ(caret->boundingTop(), 26);
    EXPECT_EQ(caret->boundingWidth(), 0);
}

TEST(Geometry, APointOverEachWordGivesThatWord) {
    const FixedMetrics fixed;
    const Page page = ViewedPage(std::string(kWrapped) + kWithImage);
    auto cursor = page.all();
    cursor->collapse(true);
    int words = 0;
    // Each turn takes one more word into a collapsed range. The loop ends when the end can't move
    // by a full word, at the end of the page.
    while (cursor->moveEnd(u"word", 1) == 1) {
        const auto rects = Rects(*cursor);
        const auto word = U8(cursor->text());
        // The rectangles and the text must be read before this collapse. It also has to come
        // before the skip below, or a break would stay in the range and be joined to the next
        // word.
        cursor->collapse(false);
        if (rects.empty() || rects[0][0] == rects[0][2]) continue;  // breaks
        const auto& first = rects[0];
        EXPECT_EQ(WordAt(page, (first[0] + first[2]) / 2, (first[1] + first[3]) / 2), word);
        ++words;
    }
    // The count proves that the walk reached the words: a loop that ended at once would otherwise
    // pass with nothing checked.
    EXPECT_EQ(words, 9);
}

TEST(Geometry, MoveToPointPutsACaretBeforeTheCharacterUnderThePoint) {
    const FixedMetrics fixed;
    const Page page = ViewedPage(std::string(kWrapped) + kWithImage);
    // The lines cover 8 to 26, 26 to 44 and 53 to 83. A point level with a line goes to that line
    // even beside its text, while y = 48 falls in the gap between the paragraphs and fails.
    const struct {
        const char* rule;
        long x, y;
        const char* word;
    } cases[] = {
        {"over a character", 20, 12, "one "},
        {"3 px left of a line: before its first character", 5, 30, "four "},
        {"beyond the end of a wrapped line: before the blank where it wraps", 110, 12, "three "},
        {"beyond a paragraph's end: before its break", 110, 40, "\r\n"},
        {"above the text but in a line made high by an image", 20, 56, "see "},
        {"between paragraphs: outside every line", 20, 48, "<fails>"},
        {"below the last line", 20, 200, "<fails>"},
        {"above the first line", 20, 3, "<fails>"},
        {"outside the view", 130, 12, "<fails>"},
        {"outside the view", -1, 12, "<fails>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WordAt(page, c.x, c.y), c.word) << c.rule;

    // A token far wider than the view, on a preformatted line: a point over it lands in it,
    // right of the view too; right of the view where nothing reaches, the call fails.
    const Page wide = ViewedPage("<p>short</p><pre>ab " + std::string(100, 'x') + " cd</pre>");
    // The preformatted line is 35 to 53. Its text is ab and a blank to 28, the x's to 828, a blank
    // to 832 and cd to 848. So 840 hits cd and 860 nothing. At y = 12 the point 500 is far right
    // of "short" and outside the view.
    const struct {
        long x, y;
        const char* word;
    } overflowing[] = {
        {100, 35,
         "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
         "xxxxxxxxxxxxxxxxxxxxxx "},
        {500, 35,
         "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
         "xxxxxxxxxxxxxxxxxxxxxx "},
        {840, 35, "cd"},
        {860, 35, "<fails>"},
        {500, 12, "<fails>"},
    };
    for (const auto& c : overflowing)
        EXPECT_EQ(WordAt(wide, c.x, c.y), c.word) << c.x << ", " << c.y;

    // The image covers 36 to 76 and 53 to 83, so the point 50, 60 is inside it. The second range
    // is put round the image and collapsed to its start, and 0 means that both carets are at the
    // same place.
    auto overImage = page.all();
    ASSERT_TRUE(overImage->moveToPoint(50, 60));
    auto image = page.all();
    image->moveToElementText(*page.byId("img"));
    image->collapse(true);
    EXPECT_EQ(overImage->compareEndPoints(u"StartToStart", *image), 0)
        << "over an image: a caret before it";
}

TEST(Geometry, ElementFromPointGivesTheDeepestElement) {
    const FixedMetrics fixed;
    const Page page = ViewedPage(std::string(kWrapped) + kWithImage);
    // Unlike moveToPoint, this finds an element wherever the point is inside the view: margins,
    // gaps and the space below the content give BODY. The paragraph's box reaches to 112, so 105
    // is still in it though the text ends at 96.
    const struct {
        const char* rule;
        long x, y;
        const char* element;
    } cases[] = {
        {"text of the paragraph", 20, 20, "P#p1"},
        {"text of a B", 40, 20, "B#b"},
        {"text of an I in the B", 70, 20, "I#i"},
        {"right of a line's text, inside the paragraph", 105, 20, "P#p1"},
        {"the body's margin", 4, 20, "BODY"},
        {"between paragraphs", 20, 48, "BODY"},
        {"an image", 50, 60, "IMG#img"},
        {"above the text of a line made high by an image", 20, 56, "P#p2"},
        {"below the content", 20, 250, "BODY"},
        {"outside the view", 130, 20, "<none>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TagAt(page, c.x, c.y), c.element) << c.rule;
}

TEST(Geometry, ElementBoxesAndOffsets) {
    const FixedMetrics fixed;
    const Page page = ViewedPage(std::string(kWrapped) + kWithImage);
    const struct {
        const char* id;
        // The image follows "see ", which is 28 wide: 8 + 28 = 36, and 40 more gives 76. Its 30
        // pixels of height set the whole line, 53 to 83, and so the paragraph's box.
        Sides box;
    } cases[] = {
        {"p1", {8, 8, 112, 44}},  // a block: margin to margin, first line to last
        {"b", {36, 8, 96, 26}},   // inline: its line fragments
        {"i", {64, 8, 96, 26}},  {"img", {36, 53, 76, 83}}, {"p2", {8, 53, 112, 83}},
    };
    for (const auto& c : cases) {
        auto e = page.byId(c.id);
        EXPECT_EQ(SidesOf(*e->getBoundingClientRect()), c.box) << c.id;
        // With no scrolling, the offsets equal the sides of the client rectangle, so one table
        // serves for both.
        EXPECT_EQ(e->offsetLeft(), c.box[0]) << c.id;
        EXPECT_EQ(e->offsetTop(), c.box[1]) << c.id;
        EXPECT_EQ(e->offsetWidth(), c.box[2] - c.box[0]) << c.id;
        EXPECT_EQ(e->offsetHeight(), c.box[3] - c.box[1]) << c.id;
    }
    // The body's rectangle is the whole view, 120 by 300, however little content it has. HEAD
    // isn't laid out and gives zeros.
    EXPECT_EQ(SidesOf(*page.doc->body()->getBoundingClientRect()), (Sides{0, 0, 120, 300}));
    EXPECT_EQ(SidesOf(*page.doc->all()->tags(u"HEAD")->item(0)->getBoundingClientRect()),
              (Sides{0, 0, 0, 0}));
}

TEST(Geometry, AScrolledPageMovesClientCoordinatesButNotOffsets) {
    const FixedMetrics fixed;
    std::string html;
    for (int i = 0; i < 30; ++i)
        html += "<p id=p" + std::to_string(i) + ">w" + std::to_string(i) + "</p>";
    const Page page = ViewedPage(html, 200, 100);  // paragraph k's line is at 8 + 27 k
    page.doc->scrollTo(0, 100);
    EXPECT_EQ(page.doc->scrollTop(), 100);
    // Paragraph 5 lies at 8 + 27 * 5 = 143 on the page. Scrolled by 100, it shows at 43, while its
    // offset below stays 143. Points are given in the scrolled view as well, so y = 50 hits it.
    EXPECT_EQ(Rects(*page.find("w5")), (std::vector<Sides>{{8, 43, 28, 61}}));
    EXPECT_EQ(SidesOf(*page.byId("p5")->getBoundingClientRect()), (Sides{8, 43, 192, 61}));
    EXPECT_EQ(page.byId("p5")->offsetTop(), 143);
    EXPECT_EQ(TagAt(page, 10, 50), "P#p5");
    EXPECT_EQ(WordAt(page, 10, 50), "w5");

    // The last line ends at 8 + 27 * 29 + 18 = 809, and the margin makes 817. The position is held
    // to 817 - 100 = 717, the farthest a view 100 high can go.
    page.doc->scrollTo(0, 5000);  // the page is 817 high
    EXPECT_EQ(page.doc->scrollTop(), 717);
    // True puts the range's top at the top of the view: 8 + 27 * 20 = 548.
    EXPECT_TRUE(page.find("w20")->scrollIntoView(true));
    EXPECT_EQ(page.doc->scrollTop(), 548);
    // False puts the bottom of the range at the bottom of the view. For w2 that would be 80 - 100
    // = -20, which is held at 0. For w29 it is 809 - 100 = 709.
    EXPECT_TRUE(page.find("w2")->scrollIntoView(false));
    EXPECT_EQ(page.doc->scrollTop(), 0);
    EXPECT_TRUE(page.find("w29")->scrollIntoView(false));
    EXPECT_EQ(page.doc->scrollTop(), 709);
    // The three scrollIntoView calls are recorded. The two scrollTo calls are not.
    EXPECT_EQ(page.doc->scrollRequests().size(), 3u);
}

// A selection is brought into view by the least scrolling: the reader's highlighted word never
// leaves the window, and a word already shown does not move the page.
TEST(Geometry, SelectingARangeScrollsByTheLeastThatShowsIt) {
    const FixedMetrics fixed;
    std::string html;
    for (int i = 0; i < 30; ++i)
        html += "<p>w" + std::to_string(i) + "</p>";
    html += "<pre>" + std::string(60, 'x') + " far</pre>";
    const Page page = ViewedPage(html, 200, 100);  // paragraph k's line is 8 + 27 k to 26 + 27 k
    // Stretches the first word's range to the end of the last one, so it covers the paragraphs
    // between them as well.
    const auto selectWhole = [&](int from, int to) {
        auto r = page.find("w" + std::to_string(from));
        r->setEndPoint(u"EndToEnd", *page.find("w" + std::to_string(to)));
        return r;
    };
    // The rows depend on their order, as each selection starts from the scroll position the one
    // before it left. After w5 the view shows 61 to 161, so w3 at 89 to 107 needs no move, and w1
    // then pulls the view up to 35.
    const struct {
        const char* what;
        std::shared_ptr<TextRange> range;
        long left, top;  // the scroll position after the selection
    } cases[] = {
        {"below the view: its bottom at the view's bottom", page.find("w5"), 0, 161 - 100},
        {"already shown: no scrolling", page.find("w3"), 0, 61},
        {"above the view: its top at the view's top", page.find("w1"), 0, 35},
        {"taller than the view: its start at the top", selectWhole(10, 20), 0, 278},
        {"a caret below the view",
         [&] {
             // Collapsed to its end, the range is a caret on the line of w25, which ends at 26 +
             // 27 * 25 = 701. An empty selection must be brought into view too.
             auto r = page.find("w25");
             r->collapse(false);
             return r;
         }(),
         0, 701 - 100},
        {"past the view's right edge", page.find("far"), 308, 836 - 100},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.range->select()) << c.what;
        EXPECT_EQ(std::tuple(page.doc->scrollLeft(), page.doc->scrollTop()),
                  std::tuple(std::optional<long>(c.left), std::optional<long>(c.top)))
            << c.what;
    }
    // Selecting moves the page, yet the list of requests stays empty: it holds explicit
    // scrollIntoView calls, not the scrolling a selection brings with it.
    EXPECT_TRUE(page.doc->scrollRequests().empty()) << "selecting asks for no scrolling";
}

TEST(Geometry, ZoomScalesRangeGeometryButNotElementGeometry) {
    const FixedMetrics fixed;
    // The factor is stored before the page is made and sized, so that the first layout already
    // uses it.
    SetZoomFactor(125000);
    const Page page = ViewedPage(kWrapped, 150, 375);  // 120 x 300 layout pixels
    // The layout box 8, 26, 36, 44 times 1.25 gives 10, 32.5, 45 and 55, with the half rounded up
    // to 33. The element's box two lines on stays in layout pixels.
    EXPECT_EQ(Rects(*page.find("four ")), (std::vector<Sides>{{10, 33, 45, 55}}));
    EXPECT_EQ(page.find("three four")->boundingWidth(), 110);
    EXPECT_EQ(SidesOf(*page.byId("p1")->getBoundingClientRect()), (Sides{8, 8, 112, 44}));
    EXPECT_EQ(WordAt(page, 25, 15), "one ");  // window pixels: 20, 12 in the layout
    // Ranges take points in window pixels, so the view ends at 150 for them. For elementFromPoint
    // it ends at 120, which is why 121 finds nothing below.
    EXPECT_EQ(WordAt(page, 151, 15), "<fails>");
    EXPECT_EQ(TagAt(page, 40, 20), "B#b");  // layout pixels
    EXPECT_EQ(TagAt(page, 100, 20), "P#p1");
    EXPECT_EQ(TagAt(page, 121, 20), "<none>");

    // The same page object follows the new factor. At 150 wide the text may reach 142: four ends
    // at 124, and five would need 128 + 24 = 152, so the line now wraps one word later.
    SetZoomFactor(0);  // no zoom stored: 100%
    EXPECT_EQ(Rects(*page.find("four ")), (std::vector<Sides>{{100, 8, 124, 26}}))
        << "150 wide unzoomed, the paragraph wraps after four";
}

TEST(Geometry, FramesetPagesDivideTheView) {
    const FixedMetrics fixed;
    const Page page = ViewedPage(
        "<frameset cols='25%,*'><frame id=a><frameset rows='40,*,*'>"
        "<frame id=b><frame id=c><frame id=d></frameset></frameset>",
        200, 100);
    // The columns are 25% of 200, which is 50, and the other 150. In the second, the fixed row
    // takes 40 of the 100, and the two starred rows share the remaining 60, 30 each.
    const struct {
        const char* id;
        Sides box;
    } cases[] = {
        {"a", {0, 0, 50, 100}},
        {"b", {50, 0, 200, 40}},
        {"c", {50, 40, 200, 70}},
        {"d", {50, 70, 200, 100}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SidesOf(*page.byId(c.id)->getBoundingClientRect()), c.box) << c.id;
    EXPECT_EQ(TagAt(page, 10, 10), "FRAME#a");
    EXPECT_EQ(TagAt(page, 100, 80), "FRAME#d");
}

TEST(Geometry, TheDisplayListHasRunsOfTextByElementAndColourAndTheObjects) {
    const FixedMetrics fixed;
    const Page page =
        ViewedPage("<p>one <b>two</b> three</p><p>a <img src=x width=10 height=10></p>", 400);
    // The colour goes on the middle letters of a word, so the list must cut "three" at places
    // where no element begins or ends.
    page.find("hre")->execCommand(u"BackColor", false, u"ffff00");
    using Run = std::tuple<std::string, Sides, std::string>;  // text, box, background
    // Flattens each run to its text, box and background, so that a whole list can be compared at
    // once. The clip rectangle is handed on as it is.
    const auto list = [&](detail::Box clip) {
        std::vector<Run> out;
        for (const auto& r : detail::DisplayList(*page.doc->tree(), clip))
            out.push_back({text::ToUtf8(r.text),
                           {r.box.left, r.box.top, r.box.right, r.box.bottom},
                           text::ToUtf8(r.backColor)});
        return out;
    };
    // Runs split at the B and at the colour change: 60 + 8 = 68 starts "hre", which is 20 wide and
    // ends at 88. The image is a run with empty text, and its box 43 to 53 stands on the bottom of
    // its line.
    EXPECT_EQ(list({0, 0, 400, 300}), (std::vector<Run>{{"one ", {8, 8, 36, 26}, ""},
                                                        {"two", {36, 8, 60, 26}, ""},
                                                        {" t", {60, 8, 68, 26}, ""},
                                                        {"hre", {68, 8, 88, 26}, "ffff00"},
                                                        {"e", {88, 8, 96, 26}, ""},
                                                        {"a ", {8, 35, 20, 53}, ""},
                                                        {"", {20, 43, 30, 53}, ""}}));
    // The first paragraph ends at 26, above the rectangle's top of 30, which leaves "a " and the
    // image.
    EXPECT_EQ(list({0, 30, 400, 300}).size(), 2u) << "only what meets the rectangle";

    // A selected word is a run of its own, marked so, whatever its colours.
    ASSERT_TRUE(page.find("thr")->select());
    std::vector<std::pair<std::string, bool>> selected;
    for (const auto& r : detail::DisplayList(*page.doc->tree(), {0, 0, 400, 30}))
        selected.push_back({text::ToUtf8(r.text), r.selected});
    // The word falls into four runs: "t" selected without colour, "hr" selected and coloured, "e"
    // coloured alone, and the last "e" plain. The equal neighbours "e" and "e" are not joined
    // because their backgrounds differ.
    EXPECT_EQ(selected, (std::vector<std::pair<std::string, bool>>{{"one ", false},
                                                                   {"two", false},
                                                                   {" ", false},
                                                                   {"t", true},
                                                                   {"hr", true},
                                                                   {"e", false},
                                                                   {"e", false}}));
}

// What the page hides is neither drawn nor reached by a point: the page is drawn as the same page
// without it, and a point over each word drawn gives that word.
TEST(Geometry, WhatThePageHidesIsNotDrawnAndNoPointReachesIt) {
    const FixedMetrics fixed;
    // Several ways of hiding are used: display:none, the hidden attribute, visibility:hidden with
    // a visible child, and a closed DETAILS, of which only the summary shows.
    const Page hiding = ViewedPage(
        "<h2 style='display:none'>Hidden heading</h2><p>one <span hidden>secret</span><b "
        "style='visibility:hidden'>gone <i style='visibility:visible'>two</i></b> three</p>"
        "<details><summary>four</summary><p>closed</p></details>",
        400);
    const Page shown = ViewedPage("<p>one <b><i>two</i></b> three</p><p>four</p>", 400);
    using Run = std::pair<std::string, Sides>;
    const auto drawn = [](const Page& page) {
        std::vector<Run> out;
        for (const auto& r : detail::DisplayList(*page.doc->tree(), {0, 0, 400, 300}))
            out.push_back(
                {text::ToUtf8(r.text), {r.box.left, r.box.top, r.box.right, r.box.bottom}});
        return out;
    };
    // Boxes are compared along with the text, so hidden content may not leave a gap either: "two"
    // must stand right after "one ", with no room kept for "gone ".
    EXPECT_EQ(drawn(hiding), drawn(shown));
    for (const char* word : {"one ", "two ", "three", "four"}) {
        const auto rects = Rects(*hiding.find(word));
        // A hidden or lost word would have no rectangle, and the next line reads the first one, so
        // the test has to stop here.
        ASSERT_FALSE(rects.empty()) << word;
        const auto& r = rects[0];
        // The caret at the word's middle must expand to just the visible word. "two " takes its
        // blank from the text after the B, across the end of the partly hidden element.
        EXPECT_EQ(WordAt(hiding, (r[0] + r[2]) / 2, (r[1] + r[3]) / 2), word);
    }
}

}  // namespace
}  // namespace vl::html::testing
