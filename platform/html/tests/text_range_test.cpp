// Comparing and joining ranges, bookmarks, formatting commands, the selection and scrolling.
#include <gtest/gtest.h>

#include "platform/base/check.h"
#include "platform/html/tests/page.h"

namespace vl::html::testing {
namespace {

// Exercises ranges over small pages, which each test builds for itself: a range is found by its
// words, then compared, moved or given a command, and the outcome is read back as text, as an
// order or from the document. Numbers in the comments below are places in this line: one starts at
// 0, two at 4, three at 8, four at 14, five at 19, and the text ends at 23. Words searched with a
// blank after them give a range that ends where the next word starts, and several expected results
// depend on that.
constexpr const char* kLine = "one two three four five";

TEST(TextRange, CompareEndPointsComparesTheNamedEnds) {
    Page page(kLine);
    // This one runs from 4 to 14 and the next from 8 to 19: they overlap, and no two of the four
    // ends are equal.
    auto a = page.find("two three ");
    auto b = page.find("three four ");
    const struct {
        const char16_t* how;
        // The name gives the end of the range that is asked, then the end of the argument.
        // StartToEnd is therefore -1 both ways (4 lies before 19, 8 before 14) and EndToStart 1
        // both ways (14 after 8, 19 after 4).
        int aToB, bToA;
    } cases[] = {{u"StartToStart", -1, 1},
                 {u"StartToEnd", -1, -1},
                 {u"EndToStart", 1, 1},
                 {u"EndToEnd", -1, 1},
                 {u"endtoend", -1, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(a->compareEndPoints(c.how, *b), c.aToB) << text::ToUtf8(c.how);
        EXPECT_EQ(b->compareEndPoints(c.how, *a), c.bToA) << text::ToUtf8(c.how);
    }
    EXPECT_EQ(a->compareEndPoints(u"StartToStart", *a), 0);
    EXPECT_FALSE(a->compareEndPoints(u"StartToMiddle", *b));
}

TEST(TextRange, SetEndPointMovesOneEndAndDragsTheOther) {
    const struct {
        const char* range;
        // First the end of `range` that moves, then the end of `other` it moves to: for "three "
        // and StartToEnd of "one ", the start goes from 8 back to 4.
        const char16_t* how;
        const char* other;
        const char* text;
    } cases[] = {
        {"two ", u"EndToEnd", "four ", "two three four "},
        {"two ", u"StartToStart", "one ", "one two "},
        {"three ", u"StartToEnd", "one ", "two three "},
        {"three ", u"EndToStart", "four ", "three "},
        {"two ", u"StartToEnd", "four ", ""},  // the start passes the end: the end follows
        {"four ", u"EndToStart", "two ", ""},  // the end passes the start: the start follows
    };
    for (const auto& c : cases) {
        Page page(kLine);
        auto r = page.find(c.range);
        EXPECT_TRUE(r->setEndPoint(c.how, *page.find(c.other)));
        EXPECT_EQ(U8(r->text()), c.text) << c.range << " " << text::ToUtf8(c.how);
    }
    Page page(kLine);
    // An empty text does not tell where the range went, so its place is checked too: the start
    // goes to 19, past the old end at 8, and takes the end along to where five starts.
    auto dragged = page.find("two ");
    dragged->setEndPoint(u"StartToEnd", *page.find("four "));
    EXPECT_EQ(dragged->compareEndPoints(u"StartToStart", *page.find("five")), 0);
    EXPECT_FALSE(page.all()->setEndPoint(u"Start", *page.all()));
}

TEST(TextRange, InRangeIncludesTheEnds) {
    Page page(kLine);
    // From 4 to 14: three ends at 13 and is inside, three four ends at 18 and is not.
    auto outer = page.find("two three ");
    EXPECT_EQ(outer->inRange(*page.find("three")), true);
    EXPECT_EQ(outer->inRange(*outer), true);
    EXPECT_EQ(outer->inRange(*page.find("three four")), false);
    auto atStart = page.find("two");
    // Now an empty range at 4, on the very edge of the outer one.
    atStart->collapse(true);
    EXPECT_EQ(outer->inRange(*atStart), true);
    EXPECT_EQ(page.find("three")->inRange(*outer), false);
}

TEST(TextRange, RangesOfTwoDocumentsDoNotMix) {
    // Both pages hold the same line, so a position of one exists in the other as well, and the
    // refusals cannot come from positions out of bounds.
    Page first(kLine), second(kLine);
    auto a = first.all();
    auto b = second.all();
    EXPECT_FALSE(a->compareEndPoints(u"StartToStart", *b));
    EXPECT_FALSE(a->inRange(*b));
    EXPECT_FALSE(a->setEndPoint(u"EndToEnd", *b));
    EXPECT_FALSE(a->moveToElementText(*second.doc->body()));
    EXPECT_FALSE(first.doc->body()->asBody()->createControlRange()->add(*second.doc->body()));
}

TEST(TextRange, BookmarksBringARangeBack) {
    Page page(kLine);
    const auto bookmark = page.find("three four")->getBookmark();
    ASSERT_TRUE(bookmark);
    auto r = page.all();
    EXPECT_EQ(r->moveToBookmark(*bookmark), true);
    EXPECT_EQ(U8(r->text()), "three four");
    // Among the refused: a single number, a first number above the second, a number past the 23
    // positions of the text, and letters for numbers. The range must stay where the good bookmark
    // put it.
    for (const char16_t* bad : {u"", u"VLBM:5", u"VLBM:9:2", u"VLBM:0:999", u"VLBM:a:b", u"xyz"}) {
        EXPECT_EQ(r->moveToBookmark(bad), false) << text::ToUtf8(bad);
        EXPECT_EQ(U8(r->text()), "three four");
    }
}

TEST(TextRange, ColourCommandsChangeEachCharacterTheyCover) {
    Page page(kLine);
    // This command and the next overlap on three, which must end up with both colours.
    EXPECT_EQ(page.find("two three")->execCommand(u"BackColor", false, u"ffff00"), true);
    EXPECT_EQ(page.find("three four")->execCommand(u"forecolor", false, u"ff0000"), true);
    const struct {
        const char* text;
        // For "one two" the back colour reads as empty although two has one.
        const char *back, *fore;
    } cases[] = {{"one", "", ""},        {"two", "ffff00", ""},       {"three", "ffff00", "ff0000"},
                 {"four", "", "ff0000"}, {"two three", "ffff00", ""}, {"one two", "", ""}};
    for (const auto& c : cases) {
        auto r = page.find(c.text);
        EXPECT_EQ(U8(r->queryCommandValue(u"BackColor")), c.back) << c.text;
        EXPECT_EQ(U8(r->queryCommandValue(u"ForeColor")), c.fore) << c.text;
    }
    // The text colour of three was set by the other command and must survive this.
    EXPECT_EQ(page.find("two three")->execCommand(u"BackColor", false, u""), true);  // clears
    EXPECT_EQ(U8(page.find("three")->queryCommandValue(u"BackColor")), "");
    EXPECT_EQ(U8(page.find("three")->queryCommandValue(u"ForeColor")), "ff0000");
    EXPECT_EQ(U8(page.find("two")->htmlText()), "two");  // the page's markup stays as it was
    EXPECT_FALSE(page.all()->execCommand(u"Bold", false, u""));
}

TEST(TextRange, TheSelectionIsATextRangeOrAControl) {
    Page page("<p>Pick <img id=i src=a.png> a word.</p>");
    // Fetched once and asked again after each change: it follows the document's selection.
    auto selection = page.doc->selection();
    EXPECT_EQ(U8(selection->type()), "None");

    EXPECT_TRUE(page.find("word")->select());
    EXPECT_EQ(U8(selection->type()), "Text");
    auto copy = selection->createRange()->asTextRange();
    ASSERT_TRUE(copy);
    EXPECT_EQ(U8(copy->text()), "word");
    copy->moveEnd(u"character", 1);  // a copy: the selection stays
    EXPECT_EQ(U8(selection->createRange()->asTextRange()->text()), "word");

    auto control = page.doc->body()->asBody()->createControlRange();
    EXPECT_FALSE(control->add(*page.doc->body()));  // only controls and images
    EXPECT_TRUE(control->add(*page.byId("i")));
    EXPECT_TRUE(control->select());
    EXPECT_EQ(U8(selection->type()), "Control");
    auto range = selection->createRange();
    EXPECT_FALSE(range->asTextRange());
    EXPECT_TRUE(range->asControlRange()->item(0)->sameAs(*page.byId("i")));

    EXPECT_TRUE(selection->empty());
    EXPECT_EQ(U8(selection->type()), "None");
    // Selecting an empty range leaves the type at None, yet its place is kept: the range created
    // afterwards starts at the caret.
    auto caret = page.find("a word");
    caret->collapse(true);
    caret->select();
    EXPECT_EQ(U8(selection->type()), "None");
    EXPECT_EQ(selection->createRange()->asTextRange()->compareEndPoints(u"StartToStart", *caret),
              0);
}

TEST(TextRange, ScrollRequestsAreRecorded) {
    Page page(kLine);
    auto r = page.find("three");
    EXPECT_TRUE(r->scrollIntoView(true));
    EXPECT_TRUE(r->scrollIntoView(false));
    const auto requests = page.doc->scrollRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].start, r->span().start);
    EXPECT_EQ(requests[0].end, r->span().end);
    EXPECT_TRUE(requests[0].alignToTop);
    EXPECT_FALSE(requests[1].alignToTop);
}

TEST(TextRange, DuplicatesAreIndependent) {
    Page page(kLine);
    auto r = page.find("two");
    auto copy = r->duplicate();
    // One word on from 7 is 8, where the next word starts, so only the blank is added.
    copy->moveEnd(u"word", 1);
    EXPECT_EQ(U8(r->text()), "two");
    EXPECT_EQ(U8(copy->text()), "two ");
}

TEST(TextRangeDeathTest, EndsSetOutOfOrderStopAtTheCheck) {
    // With the checks off nothing would stop the constructor, and EXPECT_DEATH would fail.
    if (!kChecksEnabled) GTEST_SKIP() << "invariant checks are off in release builds";
    // Has to come before the death tests: in this style the child process runs the test binary
    // anew instead of going on from a fork, which is unreliable beside other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Page page(kLine);
    // The message is matched against what the dying process writes to stderr, so rewording the
    // check means changing it here.
    EXPECT_DEATH(TextRange(page.all()->tree(), 5, 2),
                 "check failed: a text range's start lies after its end");
    EXPECT_DEATH(TextRange(page.all()->tree(), 0, 100000),
                 "check failed: a text range ends past its document's text");
}

}  // namespace
}  // namespace vl::html::testing
