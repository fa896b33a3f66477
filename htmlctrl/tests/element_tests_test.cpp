// Element tests and range positions: pronunciations, do-not-read markup, word offsets.
#include <gtest/gtest.h>

#include "htmlctrl/qlHtmlOpsClass.h"
#include "htmlctrl/qlSwitchesClass.h"
#include "htmlctrl/tests/kit.h"
#include "platform/html/faults.h"

namespace vl::htmlctrl::testing {
namespace {

// Checks how qlHtmlOpsClass reads speech markup, ignore marks and word positions from ranges and
// elements of small pages. SetUp hands it the fixture's settings once. Some tests then load other
// settings and expect the same ops object to answer differently, without a second setPrefs. Others
// arm a fault inside a short scope to pin down the value returned when a range call fails.
class ElementTests : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        LoadIni("[dontspeak]\r\nCLASS=\"NoSpeak\"\r\n<i>\r\n");
        ops.setPrefs(&prefs);
    }
    qlHtmlOpsClass ops;
};

TEST_F(ElementTests, PronunciationAttribute) {
    Page page(
        "<p>A <span pron=\" tomayto \">tomato</span>, <span pron=\"\">plain</span> and "
        "<span pron=\"  \">blank</span>.</p>");
    std::u16string out = u"kept";
    // Only the leading blank is dropped: " tomayto " comes back as "tomayto ", trailing blank
    // included.
    EXPECT_TRUE(ops.getPronAttribute(page.find("tomato"), out));
    EXPECT_EQ(U8(out), "tomayto ");
    out = u"kept";
    // An empty, blank or absent attribute gives false and must leave `out` alone; the one check
    // for "kept" at the end covers all three calls.
    EXPECT_FALSE(ops.getPronAttribute(page.find("plain"), out));
    EXPECT_FALSE(ops.getPronAttribute(page.find("blank"), out));
    EXPECT_FALSE(ops.getPronAttribute(page.find("A "), out));
    EXPECT_EQ(U8(out), "kept");
}

TEST_F(ElementTests, DontSpeakMarkupAnywhereInTheElementAroundTheFirstCharacter) {
    Page page(FixturePage("chunks.html"));
    EXPECT_TRUE(ops.isDontSpeak(page.find("Do not read")));
    EXPECT_TRUE(traced.has("Ignore true: CLASS=\"NoSpeak\""));
    // Both messages are expected from the single call above, so a first match must not end the
    // search.
    EXPECT_TRUE(traced.has("Ignore true: <i>")) << "inside a child element";
    EXPECT_FALSE(ops.isDontSpeak(page.find("Read this")));
    LoadIni("[other]\r\nx=1\r\n");
    EXPECT_FALSE(ops.isDontSpeak(page.find("Do not read")));
}

TEST_F(ElementTests, IgnoreAttribute) {
    Page page(
        "<p id=a vocaline=\" IGNORE \">a</p><p id=b vocaline=\"Ignore\">b</p>"
        "<p id=c vocaline=\"ignored\">c</p><p id=d>d</p>");
    EXPECT_TRUE(ops.isIgnoredElement(page.byId("a")));
    EXPECT_TRUE(ops.isIgnoredElement(page.byId("b")));
    // The whole value has to match once blanks and case are set aside; "ignored" merely begins
    // with the word.
    EXPECT_FALSE(ops.isIgnoredElement(page.byId("c")));
    EXPECT_FALSE(ops.isIgnoredElement(page.byId("d")));
    EXPECT_FALSE(ops.isIgnoredElement(nullptr));
}

TEST_F(ElementTests, WordOffsetsCountBackAtMostMaxWords) {
    Page page("<p>zero one two three four</p>");
    EXPECT_EQ(ops.getStartWordOffset(page.find("zero")), 0);
    EXPECT_EQ(ops.getEndWordOffset(page.find("zero")), -1);
    // Two words, "zero" and "one", precede the range, giving -2; the end offset counts the range's
    // own two words as well, giving -4.
    EXPECT_EQ(ops.getStartWordOffset(page.find("two three")), -2);
    EXPECT_EQ(ops.getEndWordOffset(page.find("two three")), -4);
    LoadIni("[limits]\r\nmaxwords=3\r\n");
    // Four words precede "four", but maxwords=3 stops the count at -3.
    EXPECT_EQ(ops.getStartWordOffset(page.find("four")), -3);
    // Found before a fault is armed, so the lookup itself cannot use the fault up.
    const auto four = page.find("four");
    {
        html::ScopedFault fault(html::Op::RangeDuplicate, 1, html::FaultMode::Throw);
        EXPECT_EQ(ops.getStartWordOffset(four), -1);
    }
    {
        html::ScopedFault fault(html::Op::RangeMoveStart, 1, html::FaultMode::Fail);
        EXPECT_EQ(ops.getStartWordOffset(four), 0);
    }
}

TEST_F(ElementTests, ElementTextRange) {
    Page page("<p>x <b id=b>bold words</b> y</p><div id=empty></div>");
    RangePtr range = ops.getElementTextRange(page.byId("b"));
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(U8(range->text()), "bold words");
    {
        // `range` still holds the good range from above, so a null afterwards must come from the
        // failing call.
        html::ScopedFault fault(html::Op::RangeMoveToElementText, 1, html::FaultMode::Throw);
        range = ops.getElementTextRange(page.byId("b"));
        EXPECT_EQ(range, nullptr);
    }
    EXPECT_EQ(ops.getElementTextRange(nullptr), nullptr);
}

}  // namespace
}  // namespace vl::htmlctrl::testing
