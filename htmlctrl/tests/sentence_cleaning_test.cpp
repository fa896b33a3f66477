// Sentence cleaning: the clean sentence around a position, and its failures.
#include <gtest/gtest.h>

#include <iterator>
#include <random>

#include "htmlctrl/qlHtmlOpsClass.h"
#include "htmlctrl/sentence_exceptions.h"
#include "htmlctrl/tests/kit.h"
#include "platform/html/faults.h"

namespace vl::htmlctrl::testing {
namespace {

// Tests how the sentence around a position is cleaned by ini lists: exceptions join sentences that
// an abbreviation split, paragraph marks cut them, and chunk marks keep the word that brought a
// mark. The sentence tests load an ini text, build a page, collapse a found range to a position
// and let ops widen that range in place. Other tests ask the parts directly: the exception match,
// the mark lists, and the check of one step against that of the whole range. The fault tests make
// html calls fail one at a time and look at the answer, the trace and the count of live objects.
constexpr const char* kBoldMarks = "[paragraphs]\r\n<b>\r\n";
// Differs from the list above only in its [chunk] entry, so the two bold cases show what that
// entry changes: "Say bold " with it, "Say " without it.
constexpr const char* kBoldMarksChunk = "[paragraphs]\r\n<b>\r\n[chunk]\r\n</b>\r\n";

class SentenceCleaning : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        ops.setPrefs(&prefs);
    }

    // A collapsed range at the start of the text's occurrence in the page.
    static RangePtr At(const Page& page, const char* text, int occurrence = 0) {
        auto range = page.find(text, occurrence);
        range->collapse(true);
        return range;
    }

    qlHtmlOpsClass ops;
};

// Several cases differ from another in one input only. At "Smith", for example, a list without
// [exceptions] leaves the page's own sentence, "Smith at the station. ", while the kit's list
// moves the start back over "Mr." and gives the sentence from "Yesterday" on.
TEST_F(SentenceCleaning, CleanSentenceAtAPositionTable) {
    const struct {
        const char* rule;
        const char* page;  // a fixture page, or markup when it starts with "<"
        const char* at;
        const char* ini;  // nullptr: the kit's html.ini
        bool preFormatted;
        const char* sentence;
    } cases[] = {
        {"an abbreviation in the first half joins the next sentence", "abbreviations.html",
         "Yesterday", nullptr, false, "Yesterday we met Mr. Smith at the station. "},
        {"from the second half the start moves back over the abbreviation", "abbreviations.html",
         "Smith", nullptr, false, "Yesterday we met Mr. Smith at the station. "},
        {"abbreviations in a row join every sentence", "abbreviations.html", "tall", nullptr, false,
         "The doctor, Dr. Jones, e.g. the tall one, waved. "},
        {"no [exceptions]: the page's sentence as it is", "abbreviations.html", "Smith",
         "[paragraphs]\r\n<p\r\n", false, "Smith at the station. "},
        {"a paragraph mark after the cursor cuts the end only", "abbreviations.html", "saw",
         nullptr, false, "I saw Dr."},
        {"a paragraph mark before the cursor cuts the start only", "abbreviations.html", "Who",
         nullptr, false, "Who was waiting outside."},
        {"a [chunk] entry at the end of the word that brought the mark keeps it",
         "<p>Say <b>bold</b> words. End.</p>", "Say", kBoldMarksChunk, false, "Say bold "},
        {"without it the end goes back one word", "<p>Say <b>bold</b> words. End.</p>", "Say",
         kBoldMarks, false, "Say "},
        {"preformatted: a line end is a mark with [preparagraphs] crlf", "pre.html", "Dr.", nullptr,
         true, "Dr."},
        {"not preformatted: the line end is no mark", "pre.html", "Dr.", nullptr, false,
         "Dr.\r\nWho continues"},
        {"[preparagraphs] is not read without [paragraphs]", "pre.html", "Dr.",
         "[exceptions]\r\nDr.\r\n[preparagraphs]\r\ncrlf\r\n", true, "Dr.\r\nWho continues"},
        {"blank words at both ends are stripped", "pre.html", "second", nullptr, false,
         "second line indented"},
        {"Greek text", "greek.html", "απόγευμα", nullptr, false,
         "Το απόγευμα διαβάζουμε κάτω από τη συκιά."},
        {"Chinese text: a break ends the sentence", "chinese.html", "孩子", nullptr, false,
         "孩子们在岸边放风筝。"},
    };
    for (const auto& c : cases) {
        // Only the first character decides, so inline markup must begin with "<"; with a blank or
        // text in front it would be taken for a fixture's name.
        const std::string html = c.page[0] == '<' ? c.page : FixturePage(c.page);
        // The temporary string lives until the end of this statement, which keeps c_str() valid
        // during the call. Storing the pointer in a variable first would leave it dangling.
        LoadIni(c.ini ? c.ini : FixtureText("html.ini").c_str());
        Page page(html);
        auto range = At(page, c.at);
        // The call changes the range it is given: the collapsed position becomes the sentence that
        // the next line reads, so every case needs a range of its own.
        EXPECT_TRUE(ops.getCleanSentenceRange(range, c.preFormatted)) << c.rule;
        EXPECT_EQ(U8(range->text()), c.sentence) << c.rule;
    }
}

TEST_F(SentenceCleaning, StrippingABlankRangeEndsWhenItsMarkupNoLongerChanges) {
    LoadFixtureIni();
    Page page("<pre>A.\n   \nB.</pre>");
    auto range = page.find("   ");
    // The range holds nothing but blanks, so there is no word at which stripping could stop. It
    // must still come to an end, answer true and leave the range empty.
    EXPECT_TRUE(ops.removeRangeWhitespace(range));
    EXPECT_EQ(U8(range->text()), "");
}

TEST_F(SentenceCleaning, TheExceptionRuleIsOneForHoverAndReadingOn) {
    // The blank in front of " Dr." is not part of the answer: "see Dr. " gives 3, with the text's
    // trailing blank left out too. A blank inside an entry does count, so "et al." gives 6.
    // "Hummr." gives 0 because a letter stands before the "mr.", while the bracket in "(Mr." does
    // no harm.
    const std::vector<std::u16string> entries{u"Mr.", u" Dr.", u"e.g.", u"et al."};
    const struct {
        const char* text;
        std::size_t length;
    } cases[] = {
        {"He met Mr.", 3}, {"Mr.", 3},          {"(Mr.", 3}, {"Hummr.", 0},     {"see Dr. ", 3},
        {"so DR.", 3},     {"Smith et al.", 6}, {"e.g.", 4}, {"ends here.", 0}, {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sentence_exceptions::matchAtEnd(U16(c.text), entries), c.length) << c.text;
    // The window depends on the entries: 8 for this list, whose longest entry is the six
    // characters of "et al.", and 6 for "Mr." alone.
    EXPECT_EQ(sentence_exceptions::windowBefore(entries), 8);
    EXPECT_EQ(sentence_exceptions::windowBefore({u"Mr."}), 6);
}

TEST_F(SentenceCleaning, AFailingStepAnswersFalseWithItsTraceLine) {
    // Each row gives an operation, which of its calls fails, counted from 1, and the trace line
    // expected. The table thereby fixes the order of calls: the first duplicate belongs to
    // getCleanSentenceRange, the second and third to fixSentenceEnds. An added or moved call
    // shifts k, and the rows must follow.
    const struct {
        html::Op op;
        long k;
        const char* line;
    } cases[] = {
        {html::Op::RangeDuplicate, 1,
         "Exit: Exiting qlHtmlOpsClass::getCleanSentenceRange  duplicate failed"},
        {html::Op::RangeExpand, 1,
         "Exit: Exiting qlHtmlOpsClass::getCleanSentenceRange  expand failed"},
        {html::Op::RangeDuplicate, 2,
         "Exit: qlHtmlOpsClass::fixSentenceEnds - duplicate(1) failed"},
        {html::Op::RangeText, 1, "Exit: qlHtmlOpsClass::fixSentenceEnds - getText(1) failed"},
        {html::Op::RangeDuplicate, 3,
         "Exit: qlHtmlOpsClass::fixSentenceEnds - duplicate(2) failed"},
        {html::Op::RangeCollapse, 1, "Exit: qlHtmlOpsClass::fixSentenceEnds - collapse(2) failed"},
        {html::Op::RangeText, 2, "Exit: qlHtmlOpsClass::fixSentenceEnds - getText(2) failed"},
        {html::Op::RangeHtmlText, 1, "Exit: Failed getHtml"},
    };
    LoadFixtureIni();
    Page page(FixturePage("abbreviations.html"));
    for (auto mode : {html::FaultMode::Fail, html::FaultMode::Throw}) {
        for (const auto& c : cases) {
            // The same lines are expected again in the second mode, so a line left over from the
            // first would hide a missing one.
            traced.clear();
            // Made before the fault is set, because At collapses a range itself and the
            // RangeCollapse row would otherwise hit that call instead of the one under test.
            auto range = At(page, "coast");
            {
                html::ScopedFault fault(c.op, c.k, mode);
                EXPECT_FALSE(ops.getCleanSentenceRange(range, false)) << c.line;
            }
            EXPECT_TRUE(traced.has(c.line, TraceKind::Error)) << c.line;
        }
    }
}

TEST_F(SentenceCleaning, AFailureAnywhereLeavesNoReferenceAndRaisesNothing) {
    LoadFixtureIni();
    Page page(FixturePage("abbreviations.html"));
    // Taken once the page stands, so the page's own objects are part of the baseline and anything
    // above it later is a reference that was not released.
    const long baseline = html::LiveObjects();
    html::Faults::ResetCounts();
    ops.getCleanSentenceRange(At(page, "saw"), false);
    // One run without a fault gives the upper bound for k. Counting starts before At makes its
    // range, so the total is no smaller than the number of calls the cleaning makes by itself.
    const long calls = html::Faults::Calls(html::Op::Any);
    for (auto mode : {html::FaultMode::Fail, html::FaultMode::Throw})
        for (long k = 1; k <= calls; ++k) {
            auto range = At(page, "saw");
            html::ScopedFault fault(html::Op::Any, k, mode);
            // The answer is ignored on purpose, since a late k need not spoil the result. What
            // counts is that no exception gets out, which would fail the test, and that nothing
            // stays referenced.
            ops.getCleanSentenceRange(range, false);
            // Released before the count, or the test's own range would stand above the baseline.
            range.reset();
            EXPECT_EQ(html::LiveObjects(), baseline) << "call " << k;
        }
}

// A walk asks after each word whether its range now holds a paragraph mark; the step's markup
// with its neighbour must answer as the whole range's does, up to the first mark, growing either
// end, on pages made of the pieces where marks could hide across a step's edges: tags cut by
// either end, blocks whose tags no list names, text beside text, line ends in preformatted text,
// '<' and '>' and carriage returns in attributes, comments and raw text. Mark lists of tags'
// beginnings (html.ini's) are read by the step; a text mark, or one that runs past a '>', must
// fall back to the whole range, or the pages here show it answering otherwise.
TEST_F(SentenceCleaning, AStepsMarkupTellsWhatTheWholeRangesWould) {
    // Pieces are strung together without regard to nesting, so a tag may stay open or close
    // nothing, and a carriage return may meet a line feed from the next piece.
    const char* const kPieces[] = {"alpha ",
                                   "be",
                                   " ",
                                   "  ",
                                   "x&amp;y ",
                                   "a&lt;b ",
                                   "&nbsp;",
                                   "\n",
                                   "\r\n",
                                   "\r",
                                   "Mr. ",
                                   "<b>",
                                   "</b>",
                                   "<i>",
                                   "</i> ",
                                   "<span title='a<p b>c\rd'>",
                                   "</span>",
                                   "<p>",
                                   "</p>",
                                   "<p class=x>",
                                   "<div>",
                                   "</div>",
                                   "<section>",
                                   "</section>",
                                   "<li>",
                                   "<pre>",
                                   "</pre>",
                                   "<br>",
                                   "<hr>",
                                   "<img src=i.png alt='<br'>",
                                   "<input value='a>b'>",
                                   "<!-- <p> -->",
                                   "<script>var a = '<p';</script>",
                                   "<textarea><p>\r</textarea>"};
    const struct {
        const char* marks;  // html.ini
        bool preFormatted;
    } kMarkLists[] = {
        {nullptr, false},  // the shipped html.ini
        {nullptr, true},
        {"[paragraphs]\r\n<b>\r\n<i\r\n</span\r\n<img\r\n<section\r\n", false},
        {"[paragraphs]\r\n</b> <i\r\na b\r\n&nbsp;&nbsp;\r\n", false},
        {"[paragraphs]\r\n<hr\r\n[preparagraphs]\r\ncrlfcrlf\r\nlfcr\r\ncr\r\n", true},
    };
    // The fixed seed and the plain remainder give the same pages on every platform, which a
    // standard distribution would not promise. All lists draw from this one generator, so changing
    // the pieces, the lists or the counts changes the pages that follow.
    std::mt19937 random(107);
    for (const auto& list : kMarkLists) {
        LoadIni(list.marks ? list.marks : ShippedText("html.ini").c_str());
        // Five lists with 40 pages each make 200 pages of 24 pieces, and each page is walked from
        // every position in both directions, so raising either number costs much more time.
        for (int made = 0; made < 40; ++made) {
            std::string html;
            for (int n = 0; n < 24; ++n)
                html += kPieces[random() % std::size(kPieces)];
            Page page(html);
            const long size = page.all()->span().end;
            for (const auto grows : {qlHtmlOpsClass::Grows::AtEnd, qlHtmlOpsClass::Grows::AtStart})
                for (long from = 0; from <= size; ++from) {
                    auto range = page.all();
                    // move collapses the range, so each walk begins with an empty one and grows
                    // only at the end under test.
                    range->move(u"character", from);
                    for (;;) {
                        // Copied before the move, because the step is judged by comparing the
                        // range with what it was one word earlier.
                        const auto before = range->duplicate();
                        const long moved = grows == qlHtmlOpsClass::Grows::AtEnd
                                               ? *range->moveEnd(u"word", 1)
                                               : *range->moveStart(u"word", -1);
                        const bool whole = ops.rangeHasParagraphMarks(range, list.preFormatted);
                        // Stops at the first disagreement; the message holds the marks, the page
                        // and both spans, which is enough to replay that step.
                        ASSERT_EQ(
                            ops.stepHasParagraphMarks(range, before, grows, list.preFormatted),
                            whole)
                            << (list.marks ? list.marks : "html.ini") << "\n"
                            << html << "\nrange " << range->span().start << "-" << range->span().end
                            << " from " << before->span().start << "-" << before->span().end;
                        // A move of 0 means the edge of the page is reached. Without that test, a
                        // walk that meets no mark would never end.
                        if (whole || moved == 0) break;
                    }
                }
        }
    }
}

TEST_F(SentenceCleaning, ParagraphMarksAndChunkMarks) {
    // The entries mix cases to show that neither tags nor line-end names depend on it. The
    // [preparagraphs] names stand for sequences: "CRLF" matches "\r\n" and "lflf" matches two line
    // feeds, so the single line feed below is no mark.
    LoadIni(
        "[paragraphs]\r\n<P>\r\n[preparagraphs]\r\nCRLF\r\nlflf\r\n<hr\r\n[chunk]\r\n</SPAN>"
        "\r\n");
    EXPECT_TRUE(ops.hasParagraphMarks(u"x</p><p>y", false));
    EXPECT_FALSE(ops.hasParagraphMarks(u"a\r\nb", false));
    EXPECT_TRUE(ops.hasParagraphMarks(u"a\r\nb", true)) << "names are lower-cased first";
    EXPECT_TRUE(ops.hasParagraphMarks(u"a\n\nb", true));
    EXPECT_TRUE(ops.hasParagraphMarks(u"a<HR>b", true)) << "other entries are literal";
    EXPECT_FALSE(ops.hasParagraphMarks(u"a\nb", true));

    Page page("<p>one <span>two</span> three</p>");
    // The last word of this range brings the closing span tag with it, while "one" ends before the
    // span opens.
    EXPECT_TRUE(ops.chunkMarkAtEnd(page.find("one two ")));
    EXPECT_FALSE(ops.chunkMarkAtEnd(page.find("one")));
    LoadIni("[paragraphs]\r\n<p>\r\n[chunk]\r\n<SPAN\r\n");
    EXPECT_TRUE(ops.chunkMarkAtStart(page.find("two three")));
    // The opening tag is inside this range too, but not at its first word, so it is no mark at the
    // start.
    EXPECT_FALSE(ops.chunkMarkAtStart(page.find("one two")));
    LoadIni("[paragraphs]\r\n<p>\r\n");
    // The same text answered true under the first list; with no [chunk] section there is nothing
    // to match.
    EXPECT_FALSE(ops.chunkMarkAtEnd(page.find("one two ")));
}

}  // namespace
}  // namespace vl::htmlctrl::testing
