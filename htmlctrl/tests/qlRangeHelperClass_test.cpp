// The range and element helpers: every helper when the document works, when one of its calls
// fails and when one raises an error, with no reference kept afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "htmlctrl/qlRangeHelperClass.h"
#include "htmlctrl/tests/kit.h"
#include "platform/html/faults.h"

namespace vl::htmlctrl::testing {
namespace {

// The markup serves particular rows: lang has blanks around its value for the trimming, width is a
// number read as text, and b is the only child element of q, which makes its child count 1.
constexpr const char* kPage =
    "<p id=p>First words here.</p>"
    "<p id=q title=\" t \" width=\"12\" lang=\"  en \">Second <b id=b>bold</b> part</p>";

// What a helper is given, and what it gives back.
struct Inputs {
    // With everything null by default, a row names only the inputs it uses, and assigning {} drops
    // all references at once.
    RangePtr range = nullptr, other = nullptr;
    ElementPtr element = nullptr;
    DocumentPtr document = nullptr;
    BodyPtr body = nullptr;
};
struct Outputs {
    RangePtr range;
    ElementPtr element;
    DocumentPtr document;
    BodyPtr body;
    // The text "old" and the number 9 show up in a result when a call has left its output alone,
    // as in "0old" or "09".
    std::u16string text = u"old";
    long number = 9;
};

std::string Text(const RangePtr& r) {
    return r ? U8(r->text()) : "null";
}
std::string Tag(const ElementPtr& e) {
    return e ? U8(e->tagName()) : "null";
}

using Call = std::function<long(const qlRangeHelperClass&, Inputs&, Outputs&)>;
using Show = std::function<std::string(Inputs&, Outputs&)>;

// One helper with its input, its call and the two outcomes. Both expected strings are the call's
// result followed directly by what show returns: "1B" is result 1 and text B, "0null" is result 0
// and a null pointer.
struct HelperCase {
    const char* helper;
    std::function<Inputs(Page&)> prepare;
    Call call;           // the helper's call only: every document call it makes is counted
    Show show;           // what the call left behind, read afterwards
    std::string works;   // result and what is shown, when every document call works
    std::string failed;  // the same when any checked call fails or raises
    std::set<long> unchecked = {};  // calls (1-based) whose failure the helper ignores
};

Inputs RangeOn(Page& page, const char* text) {
    return {.range = page.find(text)};
}
Inputs ElementById(Page& page, const char* id) {
    return {.element = page.byId(id)};
}
// For rows where the result alone is compared.
std::string Nothing(Inputs&, Outputs&) {
    return "";
}
// Reads the input range again, for the helpers that move it in place. After a failure it must
// still have its old text.
std::string InRange(Inputs& in, Outputs&) {
    return Text(in.range);
}
std::string OutText(Inputs&, Outputs& out) {
    return U8(out.text);
}
std::string OutRange(Inputs&, Outputs& out) {
    return Text(out.range);
}
std::string OutNumber(Inputs&, Outputs& out) {
    return std::to_string(out.number);
}
std::string OutElement(Inputs&, Outputs& out) {
    return Tag(out.element);
}

const HelperCase kHelperCases[] = {
    {"selectRange", [](Page& p) { return RangeOn(p, "words"); },
     [](auto& h, Inputs& in, Outputs&) { return long(h.selectRange(in.range)); }, Nothing, "1",
     "0"},
    {"collapseRange to the start", [](Page& p) { return RangeOn(p, "words here"); },
     [](auto& h, Inputs& in, Outputs&) { return long(h.collapseRange(in.range, 1)); },
     [](Inputs& in, Outputs&) {
         // A collapsed range has no text, so it is widened by one character to show where it
         // stands: "w" means the start of "words here". When the collapse failed, the same step
         // adds the full stop to the whole text.
         in.range->moveEnd(u"character", 1);
         return Text(in.range);
     },
     "1w", "0words here."},
    {"getHtml empties its output first", [](Page& p) { return RangeOn(p, "bold part"); },
     [](auto& h, Inputs& in, Outputs& out) {
         // value_or replaces "old" by an empty text when no value comes back, which is why a
         // failure reads just "0" here.
         const auto html = h.getHtml(in.range);
         out.text = html.value_or(u"");
         return long(html.has_value());
     },
     OutText, "1<B id=\"b\">bold</B> part", "0"},
    {"getText empties its output first", [](Page& p) { return RangeOn(p, "bold part"); },
     [](auto& h, Inputs& in, Outputs& out) {
         const auto text = h.getText(in.range);
         out.text = text.value_or(u"");
         return long(text.has_value());
     },
     OutText, "1bold part", "0"},
    {"moveRangeByWord", [](Page& p) { return RangeOn(p, "First"); },
     [](auto& h, Inputs& in, Outputs&) { return long(h.moveRangeByWord(in.range, 2)); },
     [](Inputs& in, Outputs&) {
         // Expanding to the word shows the place reached: two words on from "First" is "here.". If
         // the move failed, the range is still on "First" and expands to "First " with its blank.
         in.range->expand(u"word");
         return Text(in.range);
     },
     "1here.", "0First "},
    {"moveRangeStartByWord", [](Page& p) { return RangeOn(p, "here."); },
     [](auto& h, Inputs& in, Outputs&) { return long(h.moveRangeStartByWord(in.range, -2)); },
     InRange, "1First words here.", "0here."},
    {"moveRangeStartByWord accepting any count", [](Page& p) { return RangeOn(p, "words"); },
     [](auto& h, Inputs& in, Outputs&) {
         // Only one word stands before "words", so the document can't move by 20000. The last
         // argument makes the shorter move count as success, with the start at the beginning of
         // the text.
         return long(h.moveRangeStartByWord(in.range, -20000, true));
     },
     InRange, "1First words", "0words"},
    {"moveRangeStartByChar", [](Page& p) { return RangeOn(p, "words"); },
     [](auto& h, Inputs& in, Outputs&) { return long(h.moveRangeStartByChar(in.range, 2)); },
     InRange, "1rds", "0words"},
    {"moveRangeStartByCharCount", [](Page& p) { return RangeOn(p, "irst"); },
     [](auto& h, Inputs& in, Outputs&) { return h.moveRangeStartByCharCount(in.range, -6); },
     Nothing, "-1", "0"},
    {"moveRangeEndByWord", [](Page& p) { return RangeOn(p, "First"); },
     [](auto& h, Inputs& in, Outputs&) { return long(h.moveRangeEndByWord(in.range, 1)); }, InRange,
     "1First ", "0First"},
    {"moveRangeEndBySentence", [](Page& p) { return RangeOn(p, "First"); },
     [](auto& h, Inputs& in, Outputs&) { return long(h.moveRangeEndBySentence(in.range, 1)); },
     Nothing, "1", "0"},
    {"moveRangeStartBySentence", [](Page& p) { return RangeOn(p, "part"); },
     [](auto& h, Inputs& in, Outputs&) { return long(h.moveRangeStartBySentence(in.range, -1)); },
     InRange, "1Second bold part", "0part"},
    {"moveRangeEndByChar", [](Page& p) { return RangeOn(p, "part"); },
     [](auto& h, Inputs& in, Outputs&) { return long(h.moveRangeEndByChar(in.range, 5)); }, Nothing,
     "1", "0"},
    {"setRangeEndPoint",
     [](Page& p) {
         return Inputs{p.find("First"), p.find("here")};
     },
     [](auto& h, Inputs& in, Outputs&) {
         // EndToEnd moves the end of the first range to the end of the second. Its start stays, so
         // "First" grows to "First words here".
         return long(h.setRangeEndPoint(in.range, u"EndToEnd", in.other));
     },
     InRange, "1First words here", "0First"},
    {"expandRange", [](Page& p) { return RangeOn(p, "ord"); },
     [](auto& h, Inputs& in, Outputs&) { return long(h.expandRange(in.range, u"word")); }, InRange,
     "1words ", "0ord"},
    {"duplicateRange lets go of what its output held", [](Page& p) { return RangeOn(p, "words"); },
     [](auto& h, Inputs& in, Outputs& out) {
         // The output starts out holding the input range. After a failure it must be null, not
         // that old range, and on success show adds "=" if the result is the same object and not a
         // copy.
         out.range = in.range;
         out.range = h.duplicateRange(in.range);
         return long(out.range != nullptr);
     },
     [](Inputs& in, Outputs& out) { return Text(out.range) + (out.range == in.range ? "=" : ""); },
     "1words", "0null"},
    {"getRangeParent", [](Page& p) { return RangeOn(p, "bold"); },
     [](auto& h, Inputs& in, Outputs& out) {
         out.element = h.getRangeParent(in.range);
         return long(out.element != nullptr);
     },
     OutElement, "1B", "0null"},
    {"isInRange",
     [](Page& p) {
         // The outer range comes first and the one looked for inside it second; swapped, the
         // answer would be different.
         return Inputs{p.find("First words"), p.find("words")};
     },
     [](auto& h, Inputs& in, Outputs&) { return long(h.isInRange(in.range, in.other)); }, Nothing,
     "1", "0"},
    {"compareRangeEndPoints",
     [](Page& p) {
         return Inputs{p.find("First"), p.find("here")};
     },
     [](auto& h, Inputs& in, Outputs& out) {
         // "First" starts before "here", so the order is -1 and the row reads "1-1". An order of 0
         // is a valid answer, which is why failure is told by the empty optional and not by the
         // number.
         const auto order = h.compareRangeEndPoints(in.range, in.other, u"StartToStart");
         if (order) out.number = *order;
         return long(order.has_value());
     },
     OutNumber, "1-1", "09"},
    {"getTag", [](Page& p) { return ElementById(p, "b"); },
     [](auto& h, Inputs& in, Outputs& out) {
         const auto text = h.getTag(in.element);
         // The text is stored only when there is one, so a failure leaves "old" in view. This
         // shows an empty optional apart from an empty text.
         if (text) out.text = *text;
         return long(text.has_value());
     },
     OutText, "1B", "0old"},
    {"getInnerText", [](Page& p) { return ElementById(p, "q"); },
     [](auto& h, Inputs& in, Outputs& out) {
         const auto text = h.getInnerText(in.element);
         if (text) out.text = *text;
         return long(text.has_value());
     },
     OutText, "1Second bold part", "0old"},
    {"getInnerHtml", [](Page& p) { return ElementById(p, "q"); },
     [](auto& h, Inputs& in, Outputs& out) {
         const auto text = h.getInnerHtml(in.element);
         if (text) out.text = *text;
         return long(text.has_value());
     },
     OutText, "1Second <B id=\"b\">bold</B> part", "0old"},
    {"getOuterText", [](Page& p) { return ElementById(p, "b"); },
     [](auto& h, Inputs& in, Outputs& out) {
         const auto text = h.getOuterText(in.element);
         if (text) out.text = *text;
         return long(text.has_value());
     },
     OutText, "1bold", "0old"},
    {"getOuterHtml", [](Page& p) { return ElementById(p, "b"); },
     [](auto& h, Inputs& in, Outputs& out) {
         const auto text = h.getOuterHtml(in.element);
         if (text) out.text = *text;
         return long(text.has_value());
     },
     OutText, "1<B id=\"b\">bold</B>", "0old"},
    {"getAttributeText trims the value", [](Page& p) { return ElementById(p, "q"); },
     [](auto& h, Inputs& in, Outputs& out) {
         // The name is asked for in capitals although the page writes it small, and "  en " comes
         // back as "en".
         const auto text = h.getAttributeText(in.element, u"LANG");
         out.text = text.value_or(u"");
         return long(text.has_value());
     },
     OutText, "1en", "0"},
    {"getElementParent lets go of what its output held",
     [](Page& p) { return ElementById(p, "b"); },
     [](auto& h, Inputs& in, Outputs& out) {
         // Same check as for duplicateRange: a failure has to replace the element held before with
         // null.
         out.element = in.element;
         out.element = h.getElementParent(in.element);
         return long(out.element != nullptr);
     },
     OutElement, "1P", "0null"},
    {"getChildCount", [](Page& p) { return ElementById(p, "q"); },
     [](auto& h, Inputs& in, Outputs& out) {
         // The first 1 of the expected "11" is the result, the second is the count.
         const auto count = h.getChildCount(in.element);
         if (count) out.number = *count;
         return long(count.has_value());
     },
     OutNumber, "11", "09"},
    {"getDocFromElement", [](Page& p) { return ElementById(p, "b"); },
     [](auto& h, Inputs& in, Outputs& out) {
         out.document = h.getDocFromElement(in.element);
         return long(out.document != nullptr);
     },
     [](Inputs&, Outputs& out) { return out.document ? "doc" : "null"; }, "1doc", "0null"},
    {"getDocumentURL", [](Page& p) { return Inputs{.document = p.doc}; },
     [](auto& h, Inputs& in, Outputs& out) {
         const auto url = h.getDocumentURL(in.document);
         if (url) out.text = *url;
         return long(url.has_value());
     },
     OutText, "1http://example.test/page", "0old"},
    {"getBody", [](Page& p) { return Inputs{.document = p.doc}; },
     [](auto& h, Inputs& in, Outputs& out) {
         out.element = h.getBody(in.document);
         return long(out.element != nullptr);
     },
     OutElement, "1BODY", "0null"},
    {"getBodyElement", [](Page& p) { return Inputs{.element = p.doc->body()}; },
     [](auto& h, Inputs& in, Outputs& out) {
         out.body = h.getBodyElement(in.element);
         return long(out.body != nullptr);
     },
     [](Inputs&, Outputs& out) { return out.body ? "body" : "null"; }, "1body", "0null"},
    {"createBodyRange", [](Page& p) { return Inputs{.body = p.doc->body()->asBody()}; },
     [](auto& h, Inputs& in, Outputs& out) {
         out.range = h.createBodyRange(in.body);
         return long(out.range != nullptr);
     },
     OutRange, "1First words here.\r\nSecond bold part", "0null"},
    {"getBodyRange", [](Page& p) { return Inputs{.document = p.doc}; },
     [](auto& h, Inputs& in, Outputs& out) {
         out.range = h.getBodyRange(in.document);
         return long(out.range != nullptr);
     },
     OutRange, "1First words here.\r\nSecond bold part", "0null"},
    {"getElementRange", [](Page& p) { return ElementById(p, "b"); },
     [](auto& h, Inputs& in, Outputs& out) {
         out.range = h.getElementRange(in.element);
         return long(out.range != nullptr);
     },
     OutRange, "1bold", "0null"},
    {"getElementRangePadded: the two widenings are not checked",
     [](Page& p) { return ElementById(p, "b"); },
     [](auto& h, Inputs& in, Outputs& out) {
         // Calls 6 and 7 are the widenings, and a fault in either still yields a range. The row
         // shows "placed" and not the text, because the ignored faults are compared with the same
         // string as the clean run, while the text depends on which widening took place.
         out.range = h.getElementRangePadded(in.element);
         return long(out.range != nullptr);
     },
     [](Inputs&, Outputs& out) { return out.range ? "placed" : "null"; },
     "1placed",
     "0null",
     {6, 7}},
};

class RangeHelpers : public ControlTest {};

// Each row runs once without faults to learn how many document calls the helper makes, then once
// per call and fault mode with exactly that call faulted. A helper with 3 calls is therefore run 1
// + 2 * 3 = 7 times. A new document call inside a helper shifts the numbers in unchecked.
TEST_F(RangeHelpers, EveryHelperWorksFailsAndRaisesWithoutKeepingReferences) {
    const qlRangeHelperClass helpers;
    for (const auto& c : kHelperCases) {
        Page page(kPage);
        // The page keeps objects of its own alive, so leaks are measured against this count and
        // not against zero.
        const long baseline = html::LiveObjects();

        auto in = c.prepare(page);
        Outputs out;
        // Reset after prepare, whose own document calls must not be numbered among the helper's.
        html::Faults::ResetCounts();
        const long result = c.call(helpers, in, out);
        // Must be read before show runs, since show may call the document as well and would raise
        // the count.
        const long calls = html::Faults::Calls(html::Op::Any);
        EXPECT_EQ(std::to_string(result) + c.show(in, out), c.works) << c.helper;
        // With no calls counted the fault loop below would never run, and the row would pass
        // without testing any failure.
        ASSERT_GE(calls, 1) << c.helper;
        in = {};
        // Inputs and outputs must both be let go before the live objects are counted, or the
        // test's own references would look like leaks.
        out = {};
        EXPECT_EQ(html::LiveObjects(), baseline) << c.helper;

        for (auto mode : {html::FaultMode::Fail, html::FaultMode::Throw}) {
            // Counts from 1, to agree with ScopedFault and with the numbers in unchecked.
            for (long k = 1; k <= calls; ++k) {
                in = c.prepare(page);
                // Declared outside the block so that the fault is over before show reads the
                // document; the input for this round was likewise prepared before the fault began.
                long faulted;
                {
                    html::ScopedFault fault(html::Op::Any, k, mode);
                    faulted = c.call(helpers, in, out);
                }
                // A fault in an unchecked call must leave the very outcome of the clean run, not
                // merely some success.
                const bool ignored = c.unchecked.count(k) > 0;
                EXPECT_EQ(std::to_string(faulted) + c.show(in, out), ignored ? c.works : c.failed)
                    << c.helper << ", call " << k
                    << (mode == html::FaultMode::Throw ? " raising" : " failing");
                in = {};
                // Besides dropping references this puts back "old" and 9, which the next round
                // needs to tell an untouched output.
                out = {};
                EXPECT_EQ(html::LiveObjects(), baseline) << c.helper << ", call " << k;
            }
        }
    }
    // Each page has gone out of scope by now, so its own objects must be gone too.
    EXPECT_EQ(html::LiveObjects(), 0);
}

// A null input is answered like a failed call, in the form each helper uses for it: false, 0, null
// or an empty optional.
TEST_F(RangeHelpers, MissingInputsAnswerFalse) {
    const qlRangeHelperClass h;
    EXPECT_FALSE(h.getHtml(nullptr));
    EXPECT_FALSE(h.collapseRange(nullptr, 1));
    EXPECT_EQ(h.moveRangeStartByCharCount(nullptr, 4), 0);
    EXPECT_EQ(h.duplicateRange(nullptr), nullptr);
    EXPECT_FALSE(h.isInRange(nullptr, nullptr));
    EXPECT_FALSE(h.getTag(nullptr));
    EXPECT_EQ(h.getElementParent(nullptr), nullptr);
    EXPECT_FALSE(h.getChildCount(nullptr));
    EXPECT_EQ(h.getBodyRange(nullptr), nullptr);
    EXPECT_EQ(h.getElementRange(nullptr), nullptr);
}

TEST_F(RangeHelpers, EdgeCases) {
    const qlRangeHelperClass h;
    Page page(kPage);
    auto atEnd = page.all();
    // Passing false collapses to the end, which leaves an empty range behind the last word.
    atEnd->collapse(false);
    EXPECT_FALSE(h.moveRangeEndByWord(atEnd, 1)) << "no word left to move over";
    // The same place gives the opposite answer by character: a move that falls short still counts
    // as done here.
    EXPECT_TRUE(h.moveRangeEndByChar(atEnd, 1)) << "any count is fine";

    auto words = page.find("words here");
    EXPECT_TRUE(h.collapseRange(words, -1));
    // If the range had collapsed to its start, reaching back four characters would not read
    // "here".
    words->moveStart(u"character", -4);
    EXPECT_EQ(Text(words), "here") << "only 1 collapses to the start";

    // A number, read as one by the page or set by a script, is its decimal text.
    EXPECT_EQ(h.getAttributeText(page.byId("q"), u"width"), u"12");
    // The value is set as a long, not as text, and is then asked for under a name in different
    // case.
    page.byId("q")->setAttribute(u"vocaline", -7L);
    EXPECT_EQ(h.getAttributeText(page.byId("q"), u"Vocaline"), u"-7");
    // An attribute that isn't there gives no value at all, not an empty text.
    EXPECT_FALSE(h.getAttributeText(page.byId("q"), u"missing"));

    // A point on the outer range's boundary is what the document says it is.
    auto outer = page.find("words");
    auto point = page.find("words");
    // The empty range now lies exactly on the end of the outer one.
    point->collapse(false);
    // The expected value is asked of the document itself, so this holds the helper to its answer
    // without fixing which one it is.
    EXPECT_EQ(h.isInRange(outer, point), *outer->inRange(*point));

    // Confirms that nothing before this point has traced the line, so the one found below comes
    // from getInnerText.
    EXPECT_TRUE(traced.has("before convert - 1") == false);
    ASSERT_TRUE(h.getInnerText(page.byId("b")));
    // The whole list of traced texts is compared, so a helper call added above that traces
    // something would break this check.
    EXPECT_EQ(traced.texts(),
              (std::vector<std::string>{"before convert - 1", "after convert - 1"}));
}

}  // namespace
}  // namespace vl::htmlctrl::testing
