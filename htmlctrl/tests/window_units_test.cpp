// The unit read when reading starts from a browser window: the selection in the page or in any
// of its frames, or else the first speakable element's first sentence (of the first framed page
// with one when the top page is not readable).
#include <gtest/gtest.h>

#include <string>

#include "htmlctrl/desktop/qlRangeFromHwndClass.h"
#include "htmlctrl/qlRangeHelperClass.h"
#include "htmlctrl/qlSwitchesClass.h"
#include "htmlctrl/tests/kit.h"
#include "platform/desktop/program.h"
#include "platform/html/browser/model_browser.h"
#include "platform/html/faults.h"

namespace vl::htmlctrl::testing {
namespace {

namespace hdesk = desktop::model;

const html::model::Site kWindowSite = {
    {u"empty.html", "<p> </p><span>x</span>"},
    {u"first.html", "<h2></h2><p>First frame text. More of it.</p>"},
    {u"second.html", "<p>Second frame text.</p>"},
};

class WindowUnits : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        // Which elements count as speakable comes from the shipped lists, so a change to html.ini
        // can change the answers expected here.
        LoadIni(ShippedText("html.ini"));
        builder.setPrefs(&prefs);
    }
    void TearDown() override {
        // The option lives in shared build options and not in the fixture. Resetting it here works
        // even when a test stops at a failed assertion, so the next test does not inherit it.
        qlBuildOptions().setRequireSelectionForBuild(false);
        ControlTest::TearDown();
    }
    Page Show(const char* html) {
        return Page(browser.navigate(u"http://window.test/", html, kWindowSite));
    }
    win::HWND window() const { return browser.documentWindow(); }
    // The unit's range text and its document's address; "<none>" when there is no range.
    static std::string RangeText(const qlHtmlInfoClass& unit) {
        RangePtr range;
        if (!unit.getRange(range)) return "<none>";
        const auto text = qlRangeHelperClass().getText(range);
        return text ? U8(*text) : "<none>";
    }
    static std::string DocumentUrl(const qlHtmlInfoClass& unit) {
        DocumentPtr document;
        if (!unit.getDocument(document)) return "<none>";
        return U8(qlRangeHelperClass().getDocumentURL(document).value_or(u""));
    }

    // Must stay above browser, whose initializer uses it: members are constructed in the order
    // they are declared.
    hdesk::Program ie{u"iexplore.exe"};
    html::model::Browser browser{ie, u"Windows", {0, 0, 800, 600}};
    qlRangeFromHwndClass builder;
};

TEST_F(WindowUnits, NoSelectionGivesTheFirstSpeakableSentence) {
    struct Case {
        const char* name;
        const char* html;
        bool built;
        std::string text;
    };
    // In the frames case empty.html has only a blank paragraph and an unlisted span, so the build
    // goes on to first.html, passes its empty heading and takes the paragraph. The text expected
    // there is the whole paragraph, not its first sentence alone.
    const Case cases[] = {
        {"first paragraph, first sentence", "<p>One two three. Four five.</p><p>Later.</p>", true,
         "One two three. "},
        {"leading blank words skipped", "<p>&nbsp; &nbsp; Starts here. Then more.</p>", true,
         "Starts here. "},
        {"empty and unlisted elements passed over",
         "<span>Not a listed tag at all.</span><h1> </h1><p></p><li>Item text. Next.</li>", true,
         "Item text. "},
        {"frames only: the first frame with a speakable element",
         "<iframe src=empty.html></iframe><iframe src=first.html></iframe>"
         "<iframe src=second.html></iframe>",
         true, "First frame text. More of it."},
        {"text the page hides passed over",
         "<h1 style='display:none'>Hidden heading.</h1><div hidden><p>Hidden.</p></div><details>"
         "<summary>Summary.</summary><p>Closed.</p></details><p>Shown first. Then.</p>",
         true, "Shown first. "},
        {"readable page without a listed element", "<span>Plenty of text but no paragraph.</span>",
         false, "<none>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Show(c.html);
        qlHtmlInfoClass unit;
        EXPECT_EQ(builder.build(window(), unit), c.built);
        EXPECT_EQ(RangeText(unit), c.text);
        if (c.built) {
            win::HWND hwnd = 0;
            EXPECT_TRUE(unit.getHwnd(hwnd));
            // This holds for the frames case too: the record names the window that was passed in,
            // even when the text comes from a frame.
            EXPECT_EQ(hwnd, window());
            EXPECT_EQ(unit.getTextCode(), TXTCODE_RANGE);
            EXPECT_FALSE(unit.getFromPoint());
        }
    }
    // Looked for once after the loop, so the trace must not be cleared between the cases.
    EXPECT_TRUE(traced.mentions(
        "qlRangeFromHwndClass::buildWithNoSelection - getfirstspeakableelement failed"));
}

TEST_F(WindowUnits, TheSelectionIsTheUnitInItsOwnDocument) {
    const Page top = Show("<p>Top page words here.</p><iframe src=second.html></iframe>");
    // The frame's document is reached through the frame element's own browser, so the selection
    // below is made in that document and not in the top page.
    const Page frame(top.doc->all()->tags(u"IFRAME")->item(0)->asFrame()->browser()->Document());
    ASSERT_TRUE(frame.find("frame text")->select());
    qlHtmlInfoClass unit;
    ASSERT_TRUE(builder.build(window(), unit));
    EXPECT_EQ(RangeText(unit), "frame text");
    EXPECT_EQ(DocumentUrl(unit), "second.html");
    EXPECT_EQ(unit.getTextCode(), TXTCODE_RANGE);

    ASSERT_TRUE(top.find("words")->select());
    // The record is used again, so both the range and the document from the frame must be
    // replaced.
    ASSERT_TRUE(builder.build(window(), unit));
    EXPECT_EQ(RangeText(unit), "words");
    EXPECT_EQ(DocumentUrl(unit), "http://window.test/");
}

TEST_F(WindowUnits, RequiredSelectionMissingLeavesTheRecordCleared) {
    Show("<p>Some text to read here.</p>");
    qlBuildOptions().setRequireSelectionForBuild(true);
    qlHtmlInfoClass unit;
    ASSERT_TRUE(unit.setRange(Page("<p>old</p>").all()));
    EXPECT_FALSE(builder.build(window(), unit));
    EXPECT_EQ(RangeText(unit), "<none>");
}

TEST_F(WindowUnits, AFailedElementBuildGivesNoUnit) {
    const Page top = Show("<p>Selected words here.</p>");
    // The pass without a selection must come first, because nothing takes the selection away once
    // it is made.
    for (bool selected : {false, true}) {
        SCOPED_TRACE(selected ? "selection" : "first sentence");
        if (selected) {
            ASSERT_TRUE(top.find("words")->select());
        }
        html::ScopedFault fault(html::Op::RangeMoveToElementText, 1, html::FaultMode::Fail);
        qlHtmlInfoClass unit;
        EXPECT_FALSE(builder.build(window(), unit));
        // Shows that the build reached the failing call, so the false answer is not due to some
        // earlier refusal.
        EXPECT_TRUE(html::Faults::Fired());
        EXPECT_EQ(RangeText(unit), "<none>");
    }
}

}  // namespace
}  // namespace vl::htmlctrl::testing
