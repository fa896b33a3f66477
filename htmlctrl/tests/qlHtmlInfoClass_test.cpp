// The speakable-unit record: clearing, cloning, elements, and keeping a unit's place while the
// page is coloured.
#include <gtest/gtest.h>

#include "htmlctrl/qlHtmlInfoClass.h"
#include "htmlctrl/qlSwitchesClass.h"
#include "htmlctrl/tests/kit.h"
#include "platform/html/faults.h"

namespace vl::htmlctrl::testing {
namespace {

// Checks qlHtmlInfoClass as a record that is filled, cloned and used to find a unit again. For the
// latter, preserveRange stores the unit as a start and a length in words, and reconstructRange
// later builds a range from these two numbers, so it needs an earlier successful preserveRange.
// RoundTrip runs this path with colouring in between, on the fixture pages and on a page of 25000
// words. The failure tests make a chosen html operation fail and expect a false answer, a trace
// line in most cases and no half-filled record.
class UnitRecord : public ControlTest {};

// The record's range text, or "<none>".
std::string RangeText(const qlHtmlInfoClass& info) {
    // The placeholder separates a record without a range from one whose range is empty, which
    // would give an empty string.
    RangePtr range;
    return info.getRange(range) ? U8(range->text()) : "<none>";
}

TEST_F(UnitRecord, ClearAndCloneOfAClearedRecord) {
    qlHtmlInfoClass source, copy;
    // The copy is filled with other values first, so that clone has to overwrite them and cannot
    // pass by leaving a new record untouched.
    copy.setText(u"old");
    copy.setTextCode(TXTCODE_FORMFIELD);
    copy.setDoHilite(false);
    copy.setPoint(1, 2);
    EXPECT_TRUE(copy.clone(source));
    // Highlighting is on in a cleared record, so cloning turns the false set above back to true.
    EXPECT_TRUE(copy.getDoHilite());
    // -1 marks a place that was not preserved; 0 would be a valid start, the first word of the
    // page.
    EXPECT_EQ(copy.preservedStart(), -1);
    EXPECT_EQ(copy.preservedLength(), -1);
    EXPECT_EQ(copy.getTextCode(), 0);
    EXPECT_EQ(U8(copy.gettextonlytext()), "");
    // The two getters fail differently: getPoint leaves its outputs as they were, so the 9 stays,
    // while getURL empties the string it is given.
    long x = 9, y = 9;
    EXPECT_FALSE(copy.getPoint(x, y));
    EXPECT_EQ(x, 9);
    std::u16string url = u"x";
    EXPECT_FALSE(copy.getURL(url));
    EXPECT_EQ(U8(url), "");
}

TEST_F(UnitRecord, CloneCopiesEveryFieldAndReadsTheElementAgain) {
    Page page("<p id=p>Some <b id=b>bold</b> text.</p>");
    qlHtmlInfoClass source;
    source.setElement(page.byId("b"));
    // The range is wider than the element, so a clone that rebuilt the range from the element
    // would give bold and not Some bold.
    source.setRange(page.find("Some bold"));
    source.setTextCode(TXTCODE_ALTTEXT);  // setElement on the way must not change it
    source.setText(u"alt");
    source.setHwnd(0x1234);
    source.setPoint(10, 20);
    source.setBounds(1, 2, 3, 4);
    source.setOffsetX(5);
    source.setOffsetY(6);
    source.setMetricInfo(7, 8, 9, 10);
    source.setFramed(true);
    source.setRangeOnly(true);
    source.setDoHilite(false);
    source.setLive();
    source.setFromPoint(true);

    qlHtmlInfoClass copy;
    ASSERT_TRUE(copy.clone(source));
    EXPECT_EQ(copy.getTextCode(), TXTCODE_ALTTEXT);
    EXPECT_EQ(U8(copy.gettextonlytext()), "alt");
    EXPECT_EQ(U8(copy.html()), "bold");
    EXPECT_TRUE(copy.hasSourceIndex());
    // The index is compared with the source's and not with a number, as it depends on how the page
    // is built around the markup.
    EXPECT_EQ(copy.getSourceIndex(), source.getSourceIndex());
    std::u16string url, tag;
    EXPECT_TRUE(copy.getURL(url));
    EXPECT_EQ(U8(url), "http://example.test/page");
    EXPECT_TRUE(copy.getTagName(tag));
    EXPECT_EQ(U8(tag), "B");
    EXPECT_EQ(RangeText(copy), "Some bold");
    win::HWND hwnd = 0;
    long x = 0, y = 0, w = 0, h = 0;
    qlRect bounds;
    EXPECT_TRUE(copy.getHwnd(hwnd) && hwnd == 0x1234);
    // The same variables serve several getters, so each answer is checked together with its
    // values; numbers left from the call before cannot pass.
    EXPECT_TRUE(copy.getPoint(x, y) && x == 10 && y == 20);
    EXPECT_TRUE(copy.getBounds(bounds) && bounds.right == 3 && bounds.bottom == 4);
    EXPECT_TRUE(copy.getOffset(x, y) && x == 5 && y == 6);
    EXPECT_TRUE(copy.getMetricInfo(x, y, w, h) && w == 9 && h == 10);
    EXPECT_TRUE(copy.isFramed() && copy.getRangeOnly() && copy.isLive() && copy.getFromPoint());
    EXPECT_FALSE(copy.getDoHilite());

    // The copy's range is its own.
    RangePtr range;
    ASSERT_TRUE(copy.getRange(range));
    // Changing the range obtained from the copy must leave the source's text whole.
    range->collapse(true);
    EXPECT_EQ(RangeText(source), "Some bold");
}

TEST_F(UnitRecord, SetElementFailuresLeaveNoElement) {
    Page page("<p id=p>Some <b id=b>bold</b> text.</p>");
    qlHtmlInfoClass info;
    // A null element is refused with false, and the record then has neither an element nor html
    // text.
    EXPECT_FALSE(info.setElement(nullptr)) << "not an element";
    EXPECT_FALSE(info.hasElem());
    EXPECT_EQ(U8(info.html()), "");

    const struct {
        html::Op op;
        // The doubled space after the dash belongs to the expected trace text.
        const char* line;
    } failures[] = {
        {html::Op::ElementInnerHtml, "qlHtmlInfoClass::setElement - innerhtml failed"},
        {html::Op::ElementDocument, "qlHtmlInfoClass::setElement -  getDocFromElement failed"},
    };
    for (const auto& f : failures) {
        traced.clear();
        {
            // The first call of the operation throws, yet setElement has to answer false and let
            // no exception out.
            html::ScopedFault fault(f.op, 1, html::FaultMode::Throw);
            EXPECT_FALSE(info.setElement(page.byId("b"))) << f.line;
        }
        // Even when reading the html worked and only the document was missing, the element must
        // not stay in the record.
        EXPECT_FALSE(info.hasElem()) << f.line;
        ElementPtr element;
        EXPECT_FALSE(info.getElement(element));
        EXPECT_TRUE(traced.has(f.line)) << f.line;
    }
    // The same record takes the same element once the fault is gone, so a failure leaves no
    // lasting state behind.
    EXPECT_TRUE(info.setElement(page.byId("b")));
    EXPECT_TRUE(info.hasElem() && info.hasHtml());
}

TEST_F(UnitRecord, BuildFromElementAndItsFailures) {
    Page page("<p id=p>Some <b id=b>bold</b> text.</p><p id=hidden style=x></p>");
    qlHtmlInfoClass info;
    ASSERT_TRUE(info.buildFromElement(page.byId("p")));
    EXPECT_EQ(info.getTextCode(), TXTCODE_RANGE);
    // The range covers the text of the whole paragraph, including the part inside the nested B.
    EXPECT_EQ(RangeText(info), "Some bold text.");
    EXPECT_TRUE(info.hasElem());
    // Its bounds are the element's rectangle, whose top-left corner is also the offset.
    const auto box = page.byId("p")->getBoundingClientRect();
    qlRect bounds;
    ASSERT_TRUE(info.getBounds(bounds));
    EXPECT_EQ(std::tuple(bounds.left, bounds.top, bounds.right, bounds.bottom),
              std::tuple(*box->left(), *box->top(), *box->right(), *box->bottom()));
    // -1 shows whether getOffset wrote anything, because the expected corner could well be 0.
    long x = -1, y = -1;
    ASSERT_TRUE(info.getOffset(x, y));
    EXPECT_EQ(std::pair(x, y), std::pair(*box->left(), *box->top()));
    // Rules out an empty rectangle, with which the comparisons above would hold without saying
    // much.
    EXPECT_GT(bounds.bottom, bounds.top);

    // Fetching the rectangle and reading one of its sides share a trace line, so the last two rows
    // expect the same text for different operations.
    const struct {
        html::Op op;
        const char* line;
    } failures[] = {
        {html::Op::ElementDocument,
         "qlHtmlInfoClass::buildFromElement -  getDocFromElement failed"},
        {html::Op::DocumentBody, "qlHtmlInfoClass::buildFromElement -  get_body failed"},
        {html::Op::ElementAsBody,
         "qlHtmlInfoClass::buildFromElement -  Failed getting actual body element"},
        {html::Op::BodyCreateTextRange,
         "qlHtmlInfoClass::buildFromElement - Failed to raw_createTextRange"},
        {html::Op::RangeMoveToElementText,
         "qlHtmlInfoClass::buildFromElement - Failed at movetoelement"},
        {html::Op::ElementGetBoundingClientRect,
         "qlHtmlInfoClass::buildFromElement - Failed getting boundingrect"},
        {html::Op::RectLeft, "qlHtmlInfoClass::buildFromElement - Failed getting boundingrect"},
    };
    for (const auto& f : failures) {
        traced.clear();
        {
            html::ScopedFault fault(f.op, 1, html::FaultMode::Fail);
            EXPECT_FALSE(info.buildFromElement(page.byId("b"))) << f.line;
        }
        EXPECT_TRUE(traced.has(f.line)) << f.line;
        // Before the first row the record still held the range of the paragraph, so a failed build
        // also has to drop an older range.
        EXPECT_FALSE(info.hasRange());
    }
}

// Preserve, colour the unit, restore the page, reconstruct: the unit's text comes back.
std::string RoundTrip(const Page& page, const RangePtr& unit) {
    qlHtmlInfoClass info;
    // The place must be measured before the page is coloured. The texts in angle brackets tell the
    // caller which step failed when the comparison does not match.
    if (!info.setRange(unit) || !info.preserveRange()) return "<not preserved>";
    // The background colour is set on the unit and then taken away again, which may leave the
    // page's markup changed although its text is the same.
    unit->execCommand(u"BackColor", false, u"#ffff00");
    unit->execCommand(u"BackColor", false, u"");
    // The record's own range is moved away, as a page change would leave it.
    info.setRange(page.all());
    // Only the stored start and length can lead back to the unit now, so setRange must not reset
    // them.
    if (!info.reconstructRange()) return "<not rebuilt>";
    return RangeText(info);
}

// The sentence ranges of a page, in order.
std::vector<RangePtr> Sentences(const Page& page) {
    std::vector<RangePtr> out;
    auto r = page.all();
    // Starting from an empty range at the top, each round stretches the end by one sentence and
    // then collapses onto that end.
    r->collapse(true);
    // moveEnd answers the number of units it moved, so anything but 1 means the end of the page
    // and stops the loop.
    while (r->moveEnd(u"sentence", 1) == 1) {
        // A duplicate is stored because r itself moves on; otherwise the entries would all be the
        // same range.
        out.push_back(r->duplicate());
        r->collapse(false);
    }
    return out;
}

TEST_F(UnitRecord, PreservedUnitsComeBackWholeOnEveryFixturePage) {
    LoadFixtureIni();
    for (const auto& name : FixturePages()) {
        Page page(FixturePage(name));
        const auto sentences = Sentences(page);
        // Asserted because size() - 1 on an empty list would wrap around to a huge index.
        ASSERT_FALSE(sentences.empty()) << name;
        // First, middle and last sentence: with five sentences these are 0, 2 and 4, and with a
        // single one 0 three times. They share one page, so the later ones run on a page that has
        // already been coloured and restored.
        for (std::size_t i : {std::size_t(0), sentences.size() / 2, sentences.size() - 1}) {
            // Read before the round trip, while the page still has its state from before the
            // colouring.
            const auto expected = U8(sentences[i]->text());
            EXPECT_EQ(RoundTrip(page, sentences[i]), expected) << name << ", sentence " << i;
        }
    }
}

TEST_F(UnitRecord, UnitsPastMaxWordsOfALongPageComeBackWhole) {
    LoadFixtureIni();
    std::string html = "<p>";
    // The number in each word makes it unique, so a result that is off by one word shows in the
    // text. Every tenth word, such as word9, ends a sentence.
    for (int i = 0; i < 25000; ++i)
        html += "word" + std::to_string(i) + (i % 10 == 9 ? ". " : " ");
    html += "</p>";
    Page page(html);
    // Three whole word units from word k on.
    const auto wordsFrom = [&](long k) {
        auto unit = page.all();
        // move collapses the range to its start and steps k words from there. The full stops add
        // no units here: 2200 of them lie before word22000, and k is still 22000.
        unit->move(u"word", k);
        unit->moveEnd(u"word", 3);
        return unit;
    };
    // The last row ends exactly at the page's end, as 24997 + 3 = 25000, so its text has a full
    // stop and no blank behind it.
    for (const auto& [k, text] : {std::pair{19995L, "word19995 word19996 word19997 "},
                                  {22000L, "word22000 word22001 word22002 "},
                                  {24997L, "word24997 word24998 word24999."}}) {
        auto unit = wordsFrom(k);
        // Asserted before the round trip, so that a wrongly placed unit is not mistaken for a
        // fault in preserving.
        ASSERT_EQ(U8(unit->text()), text);
        EXPECT_EQ(RoundTrip(page, unit), text);
    }
    qlHtmlInfoClass info;
    info.setRange(wordsFrom(22000));
    ASSERT_TRUE(info.preserveRange());
    // The start counts the words in front of the unit, word0 to word21999, and is not cut down for
    // a long page.
    EXPECT_EQ(info.preservedStart(), 22000);
    EXPECT_EQ(info.preservedLength(), 3);
}

TEST_F(UnitRecord, PreserveAndReconstructFailuresAnswerFalseWithTheirTraceLines) {
    Page page("<p>One two three. Four five six.</p>");
    qlHtmlInfoClass info;
    // The record is new: without stored numbers there is nothing to rebuild, and without a range
    // nothing to measure.
    EXPECT_FALSE(info.reconstructRange());
    EXPECT_TRUE(traced.has("qlHtmlInfoClass::reconstructRange - no start or length"));
    EXPECT_FALSE(info.preserveRange());
    EXPECT_TRUE(traced.has("qlHtmlInfoClass::preserveRange - no range"));

    const struct {
        bool reconstruct;
        html::Op op;
        // Which call of the operation fails, counted from 1. The same operation occurs several
        // times in one method, and the number picks the step.
        long k;
        const char* line;  // nullptr: no line of its own
    } steps[] = {
        {false, html::Op::RangeDuplicate, 1, "qlHtmlInfoClass::preserveRange - duplicate failed"},
        {false, html::Op::RangeCollapse, 1, "qlHtmlInfoClass::preserveRange - collapse failed"},
        {false, html::Op::RangeMoveStart, 1, "qlHtmlInfoClass::preserveRange - moveStart failed"},
        {false, html::Op::RangeDuplicate, 2,
         "qlHtmlInfoClass::preserveRange - duplicate failed (2)"},
        {false, html::Op::RangeCollapse, 2, "qlHtmlInfoClass::preserveRange - collapse failed (2)"},
        {false, html::Op::RangeMoveStart, 2,
         "qlHtmlInfoClass::preserveRange - moveStart failed (2)"},
        {true, html::Op::RangeCollapse, 1, "qlHtmlInfoClass::reconstructRange - collapse failed"},
        {true, html::Op::RangeMoveStart, 1, "qlHtmlInfoClass::reconstructRange - move (1) failed"},
        {true, html::Op::RangeMoveStart, 2, "qlHtmlInfoClass::reconstructRange - move (2) failed"},
        {true, html::Op::RangeCollapse, 2,
         "qlHtmlInfoClass::reconstructRange - collapse(sub) failed"},
        {true, html::Op::RangeMoveEnd, 1, "qlHtmlInfoClass::reconstructRange - move (3) failed"},
        {true, html::Op::RangeDuplicate, 1, nullptr},
        {true, html::Op::RangeMoveStart, 3, nullptr},
    };
    for (auto mode : {html::FaultMode::Fail, html::FaultMode::Throw}) {
        for (const auto& s : steps) {
            // Set again for each row, so that a row does not depend on the range a failed step
            // before it left behind.
            info.setRange(page.find("Four five"));
            if (s.reconstruct) {
                // Has to succeed before the fault is armed; otherwise reconstructRange would
                // answer false merely for lack of a start and length.
                ASSERT_TRUE(info.preserveRange());
            }
            // The second mode expects the same lines as the first, so old lines would satisfy the
            // check without a new one being written.
            traced.clear();
            {
                html::ScopedFault fault(s.op, s.k, mode);
                EXPECT_FALSE(s.reconstruct ? info.reconstructRange() : info.preserveRange())
                    << html::OpName(s.op) << " " << s.k;
            }
            if (s.line) {
                // The kind is checked along with the text: these failures must be traced as
                // errors, not as ordinary events.
                EXPECT_TRUE(traced.has(s.line, TraceKind::Error)) << s.line;
            }
            if (!s.reconstruct) {
                // A measurement broken off halfway leaves the start at -1, the value of a cleared
                // record, so no partial number can pass for a place in the page.
                EXPECT_EQ(info.preservedStart(), -1);
            }
        }
    }
}

}  // namespace
}  // namespace vl::htmlctrl::testing
