// Sentence adjustment for reading on: the next and previous unit from a position.
#include <gtest/gtest.h>

#include "htmlctrl/qlAdjustClass.h"
#include "htmlctrl/tests/kit.h"
#include "platform/html/faults.h"

namespace vl::htmlctrl::testing {
namespace {

// Places a range in a small HTML page, lets qlAdjustClass grow or trim it in place and compares
// the resulting text. In the table tests the range is first collapsed to a point, so the unit has
// to be found from the position alone. The lines gathered in traced show which route adjustRight
// took where the text cannot. The last test first counts the html operations of one adjustRight
// call, then repeats it with a fault at each of those counts and compares the live objects with a
// baseline.
class Adjust : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        LoadFixtureIni();
        adjust.setPrefs(&prefs);
    }
    qlAdjustClass adjust;
};

// A list item 32 element levels above the text: the outermost ancestor the walk examines.
std::string DeepListItem(int spans) {
    // The text sits in the B, so with 31 spans the LI is the 32nd element above it and with 32
    // spans the 33rd. The paragraph after the list gives both routes the same end to stop at.
    std::string html = "<ul><li>";
    for (int i = 0; i < spans; ++i)
        html += "<span>";
    html += "<b>deep</b>";
    for (int i = 0; i < spans; ++i)
        html += "</span>";
    return html + " tail</li></ul><p>next</p>";
}

TEST_F(Adjust, NextUnitTable) {
    const struct {
        const char* rule;
        std::string page;
        const char* from;  // R begins here, collapsed; "" = at the page's end
        const char* unit;
    } cases[] = {
        {"a sentence without paragraph marks is taken as it is", FixturePage("lists.html"),
         "Bananas", "Bananas are yellow. "},
        {"an abbreviation joins the next sentence, as under the pointer",
         FixturePage("abbreviations.html"), "Yesterday",
         "Yesterday we met Mr. Smith at the station. "},
        {"a unit starting in a list item is the whole item", FixturePage("lists.html"), "They",
         "Bananas are yellow. They bend."},
        {"also when the item is an ancestor", FixturePage("lists.html"), "Pears",
         "Pears come last"},
        {"definition lists are list items too", FixturePage("lists.html"), "The meaning",
         "The meaning of the term"},
        {"the outermost of the 32 ancestors is examined", DeepListItem(31), "deep", "deep tail"},
        {"beyond it the words are walked", DeepListItem(32), "deep", "deep tail"},
        {"the word walk stops before the paragraph mark", FixturePage("abbreviations.html"),
         "He had", "He had come from the coast."},
        {"form inputs: the unit ends before the word with the mark", FixturePage("forms.html"),
         "Please", "Please enter your name  and then press the button."},
        {"the last paragraph runs to the document's end", FixturePage("lists.html"),
         "After the list", "After the list there is a closing line"},
        {"at the document's end there is nothing", FixturePage("lists.html"), "", ""},
    };
    for (const auto& c : cases) {
        Page page(c.page);
        auto range = page.all();
        if (*c.from) range = page.find(c.from);
        // An empty from keeps the whole-page range, and the false passed here then puts the
        // position at the page's end instead of the start.
        range->collapse(*c.from != 0);
        // True is expected even in the last row, where the unit is empty: having nothing left to
        // read is not a failure.
        EXPECT_TRUE(adjust.adjustRight(range)) << c.rule;
        EXPECT_EQ(U8(range->text()), c.unit) << c.rule;
    }
}

TEST_F(Adjust, FormInputsAndTheWalkAreTraced) {
    Page page(FixturePage("forms.html"));
    auto range = page.find("Please");
    range->collapse(true);
    ASSERT_TRUE(adjust.adjustRight(range));
    EXPECT_TRUE(traced.has("Exit: qlAdjustClass::adjustRight - found form tags"));
    EXPECT_TRUE(traced.has("parent tag count: 2"));  // BODY and HTML above the paragraph
}

TEST_F(Adjust, PreviousUnitTable) {
    const struct {
        const char* rule;
        const char* page;
        const char* endAfter;  // R ends right after this text, collapsed
        const char* unit;
    } cases[] = {
        {"the previous sentence", "abbreviations.html", "coast.", "He had come from the coast."},
        {"an abbreviation before it joins the sentence before", "abbreviations.html", "station.",
         "Yesterday we met Mr. Smith at the station."},
        {"at the start of the document the first sentence", "lists.html", "Shopping", "Shopping"},
        {"form fields inside the sentence stay", "forms.html", "button.",
         "Please enter your name  and then press the button."},
    };
    for (const auto& c : cases) {
        Page page(FixturePage(c.page));
        auto range = page.find(c.endAfter);
        // The range now stands just behind the search text and has to grow leftwards. For
        // Shopping, with no sentence before it, that gives the first sentence and not an empty
        // unit.
        range->collapse(false);
        EXPECT_TRUE(adjust.adjustLeft(range)) << c.rule;
        EXPECT_EQ(U8(range->text()), c.unit) << c.rule;
    }
}

TEST_F(Adjust, WordCountsAndBlankTrimming) {
    Page page("<pre>  alpha beta gamma   \ndelta</pre>");
    auto range = page.find("alpha");
    // A word unit includes the blanks behind it, so the third word brings its three spaces along.
    EXPECT_TRUE(adjust.extendToWordCount(range, 3));
    EXPECT_EQ(U8(range->text()), "alpha beta gamma   ");
    EXPECT_TRUE(adjust.extendToWordCount(range, 1)) << "never shortens";
    EXPECT_EQ(U8(range->text()), "alpha beta gamma   ");

    range = page.find("pha beta");
    EXPECT_TRUE(adjust.snapStartToWord(range, 2));
    EXPECT_EQ(U8(range->text()), "alpha beta");

    // The page source has a bare line feed, but range text gives the line break in PRE as CR LF,
    // so the search text needs both.
    range = page.find("gamma   \r\nd");
    EXPECT_TRUE(adjust.trimTrailingBlankWords(range));
    EXPECT_TRUE(adjust.trimTrailingBlankChars(range));
    EXPECT_EQ(U8(range->text()), "gamma   \r\nd") << "the last word is not blank";
    range = page.find("beta gamma   ");
    EXPECT_TRUE(adjust.trimTrailingBlankChars(range));
    EXPECT_EQ(U8(range->text()), "beta gamma");
    range = page.all();
    EXPECT_TRUE(adjust.skipLeadingBlankWords(range));
    EXPECT_EQ(U8(range->text()).substr(0, 5), "alpha");
    // Only two blanks lead the text, so three in a row are first found behind gamma.
    EXPECT_TRUE(adjust.isBlankRange(page.find("   ")));
    EXPECT_FALSE(adjust.isBlankRange(page.find("delta")));
}

TEST_F(Adjust, FailuresRaiseNothingAndKeepNoReferences) {
    Page page(FixturePage("lists.html"));
    // Taken while the page is alive but no range is held, so a range kept by the adjuster shows up
    // as a surplus.
    const long baseline = html::LiveObjects();
    for (const char* from : {"They", "He", "After"}) {
        auto probe = page.find(from == std::string("He") ? "Apples" : from);
        probe->collapse(true);
        // Reset after find and collapse, so that calls holds only what adjustRight itself uses.
        html::Faults::ResetCounts();
        adjust.adjustRight(probe);
        const long calls = html::Faults::Calls(html::Op::Any);
        // Released before the loop, or the probe itself would count as a live object above the
        // baseline.
        probe.reset();
        for (auto mode : {html::FaultMode::Fail, html::FaultMode::Throw})
            for (long k = 1; k <= calls; ++k) {
                auto range = page.find(from == std::string("He") ? "Apples" : from);
                range->collapse(true);
                {
                    // Armed once the range is ready and gone before the count, so the fault can
                    // only strike inside the two adjust calls. Their answers are ignored: either
                    // is acceptable, but an exception that escapes fails the test.
                    html::ScopedFault fault(html::Op::Any, k, mode);
                    adjust.adjustRight(range);
                    adjust.adjustLeft(range);
                }
                range.reset();
                EXPECT_EQ(html::LiveObjects(), baseline) << from << " call " << k;
            }
    }
}

}  // namespace
}  // namespace vl::htmlctrl::testing
