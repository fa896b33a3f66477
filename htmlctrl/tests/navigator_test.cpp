// Reading on and back by sentence: blank text skipped, form fields and equations as units of
// their own, the pass limit, and page errors that end a step instead of leaving the navigator.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "htmlctrl/desktop/qlNavigateClass.h"
#include "htmlctrl/qlMathPlayerClass.h"
#include "htmlctrl/qlRangeHelperClass.h"
#include "htmlctrl/tests/engine_kit.h"
#include "platform/html/equation.h"
#include "platform/html/faults.h"

namespace vl::htmlctrl::testing {
namespace {

// Fixture for stepping from one reading unit to the next or the previous. A test builds a unit
// over a known element and hands it to the navigator, which rewrites that same unit in place to
// become the unit it found.
class Navigator : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Both objects get the address of the same settings, and no test calls setPrefs again.
        // Tests that call LoadIni later rely on the new settings reaching the navigator and the
        // ranger through this pointer.
        navigator.setPrefs(&prefs);
        ranger.setPrefs(&prefs);
    }
    // A unit over the element's text, as reading it would leave it.
    qlHtmlInfoClass UnitOver(const Page& page, std::string_view id) {
        qlHtmlInfoClass unit;
        // This is EXPECT and not ASSERT because gtest's ASSERT macros return without a value and
        // cannot be used in a function that returns the unit.
        EXPECT_TRUE(unit.buildFromElement(page.byId(id)));
        unit.setHwnd(window());
        unit.setRangeOnly(true);
        return unit;
    }
    static std::string RangeText(const qlHtmlInfoClass& unit) {
        RangePtr range;
        if (!unit.getRange(range)) return "<none>";
        const auto text = qlRangeHelperClass().getText(range);
        return text ? U8(*text) : "<none>";
    }

    qlNavigateClass navigator;
    qlRangerClass ranger;
};

// Steps on once from the element "u" in each row and checks the unit that getNext leaves behind,
// or that it reports nothing to read.
TEST_F(Navigator, TheNextUnitAfterASentence) {
    std::string passwords;
    // One field is 29 characters long, so substr(0, 19 * 29) in the table cuts exactly 19 whole
    // fields. With 19 of them the closing words are still reached; with all 25 they lie beyond the
    // pass limit.
    for (int i = 0; i < 25; ++i)
        passwords += "<input type=password value=x>";
    struct Case {
        const char* name;
        bool forms;  // form fields are read on
        std::string html;
        bool found;
        long code;
        std::string text;   // the unit's text
        std::string range;  // its range's text
    };
    const Case cases[] = {
        {"blank text skipped", true,
         "<p id=u>First one.</p><p>&nbsp;</p><p> </p><p>Second one here. Third.</p>", true,
         TXTCODE_RANGE, "Second one here. ", "Second one here. "},
        {"a readable form field", true,
         "<p id=u>Before the field.</p><p><textarea>Field text</textarea></p>", true,
         TXTCODE_FORMFIELD, "Field text", ""},
        {"forms off: the field is passed over", false,
         "<p id=u>Before the field.</p><p><textarea>Field text</textarea></p><p>After it.</p>",
         true, TXTCODE_RANGE, "After it.", "After it."},
        {"nothing readable after the unit", true, "<p id=u>Only sentence.</p>", false, 0, "", ""},
        {"a field that is not read ends one pass", true,
         "<p id=u>Start.</p>" + passwords.substr(0, 19 * 29) + "<p>End words.</p>", true,
         TXTCODE_RANGE, "End words.", "End words."},
        {"found only after 21 passes: not taken", true,
         "<p id=u>Start.</p>" + passwords + "<p>End words.</p>", false, 0, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings are loaded before the page is shown and the step is made, since each row
        // turns the reading of form fields on or off for itself.
        LoadIni(Settings(c.forms));
        const Page page = Show(c.html);
        auto unit = UnitOver(page, "u");
        ASSERT_EQ(navigator.getNext(unit, ranger), c.found);
        // A row that finds nothing leaves its code, text and range fields unused, so there is
        // nothing more to compare.
        if (!c.found) continue;
        EXPECT_EQ(unit.getTextCode(), c.code);
        EXPECT_EQ(U8(unit.gettextonlytext()), c.text);
        EXPECT_EQ(RangeText(unit), c.range);
        // A unit reached by reading on must not carry the mark of one found under a screen point.
        EXPECT_FALSE(unit.getFromPoint());
        // Starting from 0 makes the comparison below fail if getHwnd reports success without
        // filling in the window.
        win::HWND hwnd = 0;
        EXPECT_TRUE(unit.getHwnd(hwnd));
        EXPECT_EQ(hwnd, window());
    }
}

TEST_F(Navigator, FormElementsOfARange) {
    const Page page = Show(
        "<p id=one>Name <input id=name value=Ann> here</p>"
        "<p id=two>Two <input id=skip vocaline=IGNORE value=a> <input value=b></p>"
        "<p id=hid>Hidden <input type=hidden value=h> <input value=c></p>");
    // The range starts at the field, as a step of reading on meets it.
    const auto fieldAfter = [&](const char* text) {
        // The found word is collapsed to its end, then the end goes two words on and the start
        // one. The end has to move first, because a start pushed past the end would drag the end
        // with it.
        RangePtr range = page.find(text);
        range->collapse(false);
        range->moveEnd(u"word", 2);
        range->moveStart(u"word", 1);
        return range;
    };
    RangePtr range = fieldAfter("Name");
    ElementPtr found;
    EXPECT_TRUE(navigator.getInputElementFromRange(range, page.byId("one"), found));
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->sameAs(*page.byId("name")));
    EXPECT_TRUE(navigator.isReadableFormElement(found));

    range = fieldAfter("Two");
    // The element from the first lookup may still be in found here, so the refusals from this
    // point on are judged by the return value alone.
    EXPECT_FALSE(navigator.getInputElementFromRange(range, page.byId("two"), found))
        << "an element marked to be ignored is not a form field";
    EXPECT_TRUE(traced.mentions("vl ignore tag"));

    // This range is not built with fieldAfter: it keeps the word Hidden at its start. The
    // paragraph also holds a plain field after the hidden one, and the answer must still be no.
    range = page.find("Hidden");
    range->moveEnd(u"word", 3);
    EXPECT_FALSE(navigator.getInputElementFromRange(range, page.byId("hid"), found));
    EXPECT_TRUE(traced.mentions("found ignorable tags"));

    // The same lookup succeeded at the top of the test, so the setting that turns form fields off
    // is what changes the answer.
    LoadIni(Settings(false));
    range = fieldAfter("Name");
    EXPECT_FALSE(navigator.getInputElementFromRange(range, page.byId("one"), found));
}

// A formula inside a sentence, with or without the equation plug-in, in the shipped rules (which
// know an equation by its <math> tag only): the sentence is running text with the formula's words
// as the page shows them, and reading on goes to the page's end.
TEST_F(Navigator, AFormulaInsideASentenceIsReadWithItAndReadingGoesOn) {
    const struct {
        const char* what;
        const char* formula;
        const char* words;  // as the page shows them
    } cases[] = {
        {"letters", "<math id=m><mi>xyz</mi></math>", "xyz"},
        {"one letter", "<math id=m><mi>x</mi></math>", "x"},
        {"text", "<math id=m><mtext>and so</mtext></math>", "and so"},
        {"semantics", "<math id=m><semantics><mi>q</mi></semantics></math>", "q"},
        {"inside a span", "<span><math id=m><mi>xyz</mi></math></span>", "xyz"},
    };
    LoadIni(ShippedText("html.ini"));
    for (const bool withPlugin : {false, true}) {
        // The optional keeps the plug-in alive for one whole round of cases, and leaves it out
        // altogether in the first round.
        std::optional<html::model::EquationPlugin> plugin;
        if (withPlugin) plugin.emplace(std::vector<std::u16string>{u"math"});
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (withPlugin ? ", with the plug-in" : ""));
            // The plug-in's words differ from what the page shows in each case, "x y z" against
            // "xyz" for instance. A sentence built from the plug-in's answer would therefore fail
            // the comparison below.
            if (plugin) plugin->answer(u"m", {u"x y z", u"<bookmark mark='a'/> x", false});
            const Page page = Show(std::string("<p id=u>Start words here.</p><p>Hotel ") +
                                   c.formula + " India math sentence.</p><p>End words here.</p>");
            auto unit = UnitOver(page, "u");
            std::vector<std::string> read;
            // Two units are expected. The bound of five ends the loop if reading on never reports
            // the page's end, and a third unit already makes the lists differ.
            while (read.size() < 5 && navigator.getNext(unit, ranger))
                read.push_back(RangeText(unit));
            EXPECT_EQ(read, (std::vector<std::string>{
                                std::string("Hotel ") + c.words + " India math sentence.",
                                "End words here."}));
        }
    }
}

// In the shipped rules, reading on reads the form fields on its way, as the page shows them; an
// image's alternative text is read where it is pointed at (PointUnits).
TEST_F(Navigator, TheShippedRulesReadTheFormFieldsOnTheWay) {
    LoadIni(ShippedText("html.ini"));
    const Page page = Show(
        "<p id=u>Start words here.</p><p><img src=missing.png alt='Alpha picture'></p>"
        "<p><input value='Bravo field'></p><p><textarea>Charlie area</textarea></p>"
        "<p><select><option>Delta choice<option>Echo choice</select></p><p>End words here.</p>");
    // The unit is carried from step to step, so each getNext starts from the unit the call before
    // it left.
    auto unit = UnitOver(page, "u");
    std::vector<std::pair<long, std::string>> read;
    while (read.size() < 6 && navigator.getNext(unit, ranger))
        read.emplace_back(unit.getTextCode(), U8(unit.gettextonlytext()));
    // The picture's alternative text is missing on purpose, and the drop-down list gives its shown
    // choice, "Delta choice", without the second option.
    const std::vector<std::pair<long, std::string>> expected{
        {TXTCODE_FORMFIELD, "Bravo field"},
        {TXTCODE_FORMFIELD, "Charlie area"},
        {TXTCODE_FORMFIELD, "Delta choice"},
        {TXTCODE_RANGE, "End words here."},
    };
    EXPECT_EQ(read, expected);
}

TEST_F(Navigator, AnEquationHoldingTheTextDirectlyIsFound) {
    html::model::EquationPlugin plugin({u"math"});
    const Page page = Show("<p>Sum <math id=m>x <mi>y</mi></math> done.</p>");
    // The text "x y" runs from the math element's own text into its mi child, so the element that
    // holds the whole range is the math element itself.
    RangePtr range = page.find("x y");
    const ElementPtr found = navigator.getEquationElementFromRange(range);
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(found->sameAs(*page.byId("m")));
    EXPECT_FALSE(navigator.htmlHasEquationTags(u"<b>plain</b>"));
}

TEST_F(Navigator, PageErrorsEndTheStepWithoutLeavingIt) {
    const Page page =
        Show("<p id=u>First one.</p><p>Second <input value=v> one.</p><p>Third one.</p>");
    for (const auto op : {html::Op::RangeCompareEndPoints, html::Op::RangeParentElement,
                          html::Op::ElementGetBoundingClientRect, html::Op::ElementParent}) {
        SCOPED_TRACE(std::string(html::OpName(op)));
        // The unit is built before the fault is set, because building it calls the page too and
        // could use up the one failing call.
        auto unit = UnitOver(page, "u");
        html::ScopedFault fault(op, 1, html::FaultMode::Throw);
        bool found = false;
        EXPECT_NO_THROW(found = navigator.getNext(unit, ranger));
        // Without a working comparison of range ends no next unit may be reported. For the other
        // calls either answer is accepted, as long as no exception gets out.
        if (op == html::Op::RangeCompareEndPoints) {
            EXPECT_FALSE(found);
        }
    }
}

TEST_F(Navigator, ReadingBackStopsAtThePagesStart) {
    const Page page = Show("<p id=u>First one.</p><p id=v>Second one.</p>");
    auto unit = UnitOver(page, "u");
    EXPECT_FALSE(navigator.getPrev(unit, ranger));
    // A step back that finds nothing must leave the unit on the sentence it was on, so that
    // reading can go on from there.
    EXPECT_EQ(RangeText(unit), "First one.");
}

}  // namespace
}  // namespace vl::htmlctrl::testing
