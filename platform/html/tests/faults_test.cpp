// Fault injection and the count of live objects.
#include <gtest/gtest.h>

#include "platform/html/tests/page.h"

namespace vl::html::testing {
namespace {

// A small reader of the kind the highlight control is made of: the first word's text, or
// nothing when any step fails or throws.
std::optional<std::string> FirstWord(const Document& doc) {
    // A call that fails shows up as an empty, false or short result and is caught by the checks.
    // One that throws ends in the catch below. Callers get nullopt for both.
    try {
        auto body = doc.body();
        if (!body) return std::nullopt;
        auto bodyKind = body->asBody();
        if (!bodyKind) return std::nullopt;
        auto range = bodyKind->createTextRange();
        if (!range || !range->collapse(true)) return std::nullopt;
        // The collapse has to come first: from the page's start, moving the end by one word leaves
        // exactly the first word in the range, with the blank after it.
        if (range->moveEnd(u"word", 1) != 1) return std::nullopt;
        auto text = range->text();
        if (!text) return std::nullopt;
        return text::ToUtf8(*text);
    } catch (const Error&) {
        return std::nullopt;
    }
}

TEST(Faults, TheKthCallOfAnOperationFailsOnce) {
    Page page("one two");
    auto r = page.all();
    {
        // Armed for the second text() call: the first and third succeed, the second answers empty.
        // The call count is 3 because the failed call counts too.
        ScopedFault fault(Op::RangeText, 2, FaultMode::Fail);
        EXPECT_TRUE(r->text());
        EXPECT_FALSE(r->text());
        EXPECT_TRUE(Faults::Fired());
        EXPECT_TRUE(r->text());
        EXPECT_EQ(Faults::Calls(Op::RangeText), 3);
    }
    // The earlier fault ended with its block, so this one stands alone. Reading the text neither
    // sets it off nor uses it up.
    ScopedFault fault(Op::RangeMoveEnd, 1, FaultMode::Throw);
    EXPECT_TRUE(r->text());  // other operations are not touched
    try {
        r->moveEnd(u"word", 1);
        ADD_FAILURE() << "no throw";
    } catch (const Error& e) {
        EXPECT_EQ(e.operation(), Op::RangeMoveEnd);
        EXPECT_EQ(e.code(), E_FAIL);
    }
    // The fault is spent after one throw, so the same operation works again and moves the end back
    // by a word.
    EXPECT_EQ(r->moveEnd(u"word", -1), -1);
}

TEST(Faults, EveryStepOfAReaderCanBeMadeToFail) {
    Page page("first second");
    ASSERT_EQ(FirstWord(*page.doc), "first ");
    // The 6 are the calls in FirstWord that can fail: body, asBody, createTextRange, collapse,
    // moveEnd and text. Adding a call there changes this number.
    ExpectEveryStepCanFail([&] { return FirstWord(*page.doc); }, 6);
    // A last run without a fault shows that the failures left the page as it was.
    EXPECT_EQ(FirstWord(*page.doc), "first ");
}

TEST(Faults, FailedCallsAnswerEmpty) {
    Page page("<p id=p>x</p>");
    auto p = page.byId("p");
    {
        ScopedFault fault(Op::ElementParent, 1, FaultMode::Fail);
        EXPECT_FALSE(p->parentElement());
    }
    {
        // The body itself is still found, because the fault is set on the conversion alone.
        ScopedFault fault(Op::ElementAsBody, 1, FaultMode::Fail);
        EXPECT_FALSE(page.doc->body()->asBody());
    }
    {
        ScopedFault fault(Op::RangeSelect, 1, FaultMode::Fail);
        EXPECT_FALSE(page.all()->select());
    }
    ScopedFault fault(Op::CollectionItem, 1, FaultMode::Fail);
    EXPECT_FALSE(page.doc->all()->item(0));
}

TEST(Faults, OperationsHaveNames) {
    // The range includes Op::Any. Going from number to name and back also shows that no two
    // operations share a name.
    for (int i = 0; i <= int(Op::Any); ++i)
        EXPECT_EQ(OpFromName(OpName(Op(i))), Op(i)) << i;
    EXPECT_EQ(OpName(Op::RangeMoveStart), "TextRange.moveStart");
    EXPECT_FALSE(OpFromName("TextRange.fly"));
}

TEST(LiveObjects, EveryReferenceCountsUntilReleased) {
    // The count covers the whole process, so the test compares against this starting value and not
    // against 0.
    const long before = LiveObjects();
    {
        Page page("<p id=p>x <img id=i src=a></p>");
        EXPECT_EQ(LiveObjects(), before + 1);  // the document
        auto body = page.doc->body();
        auto bodyKind = body->asBody();  // another reference to the same element
        auto range = bodyKind->createTextRange();
        // Document, body, its body kind and the range make 4: each reference handed out counts,
        // even two to one element.
        EXPECT_EQ(LiveObjects(), before + 4);
        auto asText = std::static_pointer_cast<SelectionRange>(range)->asTextRange();
        EXPECT_EQ(LiveObjects(), before + 4);  // the same object
        auto parent = range->parentElement();
        auto copy = range->duplicate();
        EXPECT_EQ(LiveObjects(), before + 6);
        copy.reset();
        parent.reset();
        EXPECT_EQ(LiveObjects(), before + 4);
        // Copying the pointer adds no reference of its own, so dropping the page's pointer leaves
        // the count at 4.
        auto doc = page.doc;
        page.doc.reset();
        EXPECT_EQ(LiveObjects(), before + 4);
        EXPECT_EQ(U8(body->document()->url()), "http://example.test/page");  // keeps the page
    }
    EXPECT_EQ(LiveObjects(), before);
}

}  // namespace
}  // namespace vl::html::testing
