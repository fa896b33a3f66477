// Starting a unit from a screen point, stepping back, looking ahead, and what a window's page
// tells: its selection and its maker's META.
#include <gtest/gtest.h>

#include <string>

#include "htmlctrl/desktop/qlEngine.h"
#include "htmlctrl/tests/engine_kit.h"
#include "platform/html/element.h"
#include "platform/html/faults.h"
#include "platform/html/rect.h"
#include "platform/oleacc/model.h"
#include "platform/win/window.h"

namespace vl::htmlctrl::testing {
namespace {

namespace acc = oleacc::model;

// The two sentences share one paragraph and the combo box stands in the next, so the tests can
// tell a step to the next sentence from a step past the whole paragraph. The second option is the
// selected one, which is why the combo box reads "two" and not "one".
constexpr const char* kStartPage =
    "<p id=p>First sentence here. Second one follows.</p>"
    "<p><select id=s><option>one<option selected>two</select></p>";

// Each test turns a screen point into a unit through initFromPoint, then checks the unit's type
// and text. The engine and page are members, so a test begins with nothing read, and the rows or
// blocks inside one test share the engine and build on the unit left by the step before.
class EngineStart : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        page = Show(kStartPage);
        engine.setPrefs(&prefs);
    }
    // Registered accessibles are kept by the model, outside this fixture, so they are dropped
    // here; a description left behind could answer for a window in a later test.
    void TearDown() override {
        acc::ResetAccessibles();
        EngineTest::TearDown();
    }
    // The screen point just right of the start of `text`, half-way down its line.
    win::POINT OnText(std::string_view text) const {
        // The first rectangle is taken, so text that wraps is hit on its first line. The text must
        // be on the page: the found range is dereferenced unchecked, and at(0) throws when it has
        // no rectangle.
        const auto line = html::testing::Rects(*page.find(text)).at(0);
        // Rectangles are measured from the page's corner while initFromPoint takes screen
        // coordinates, so the window's corner is added. A line from top 10 to bottom 30 gives a
        // point 20 below the window's top. The 2 added to the left edge moves the point off the
        // boundary and into the first letter.
        const auto origin = win::GetWindowRect(window());
        return {int(origin.left + line[0] + 2), int(origin.top + (line[1] + line[3]) / 2)};
    }
    // Puts a window of another program on the screen, gives it an accessible name, and answers a
    // point 10 pixels in from its corner at 1000, 700. The name is what the engine is expected to
    // read there, since the window has no page behind it.
    win::POINT FlashObject() {
        const win::HWND flash = other.CreateWindow({.className = u"MacromediaFlashPlayerActiveX",
                                                    .style = win::WS_VISIBLE,
                                                    .rect = {1000, 700, 1200, 800}});
        acc::AccessibleSpec spec;
        spec.role = LONG(oleacc::ROLE_SYSTEM_CLIENT);
        spec.name = u"Play movie";
        // The accessible rectangle is the window's own, so the answered point lies inside both.
        spec.rect = win::GetWindowRect(flash);
        acc::RegisterAccessible(flash, std::move(spec));
        return {1010, 710};
    }
    // The result of getCurrentText is dropped, so a failed call and an empty unit both show as "".
    // Tests that need the difference call the engine themselves.
    std::string Text() {
        std::u16string text;
        engine.getCurrentText(text);
        return U8(text);
    }

    // Members are destroyed in reverse order, so the engine goes first, while the page and this
    // program's windows still exist.
    desktop::model::Program other{u"other.exe"};
    // An empty page holds the place until SetUp assigns the shown one.
    Page page{""};
    OpenEngine engine;
};

// The rows run in order on one engine, and a row that fails to start is judged by the unit the row
// before it left. Moving a row therefore changes what the "keeps the unit" rows must expect.
TEST_F(EngineStart, StartingFromAPoint) {
    // The combo box is given a window of its own, and the row's point is taken from that window's
    // rectangle rather than from the page's layout.
    const auto combo = win::GetWindowRect(browser.showFormWindow(*page.byId("s")));
    const win::POINT flash = FlashObject();
    const win::POINT second = OnText("Second");
    struct Case {
        const char* name;
        win::POINT at;
        bool busy;
        bool started;
        long code;
        std::string text;  // the current unit's text afterwards
    };
    // The busy row uses the same point as the first row, which read "Second one follows."; with
    // the browser busy the answer is false and the combo box's "two" stays. In the last row
    // nothing can be read at 5000, 5000, so "Play movie" from the Flash row stays, with its type.
    const Case cases[] = {
        {"a sentence", second, false, true, TXTCODE_RANGE, "Second one follows."},
        {"a combo box", {combo.left + 3, combo.top + 3}, false, true, TXTCODE_LISTTEXT, "two"},
        {"a busy browser keeps the unit", second, true, false, TXTCODE_LISTTEXT, "two"},
        {"a Flash object", flash, false, true, TXTCODE_FORMFIELD, "Play movie"},
        {"nothing readable keeps the unit",
         {5000, 5000},
         false,
         false,
         TXTCODE_FORMFIELD,
         "Play movie"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        browser.setBusy(c.busy);
        EXPECT_EQ(engine.initFromPoint(c.at.x, c.at.y), c.started);
        EXPECT_EQ(engine.getTextType(), c.code);
        EXPECT_EQ(Text(), c.text);
    }
    browser.setBusy(false);
    // The last start that succeeded was on the other program's Flash window, yet the page's window
    // still counts as the one being read.
    EXPECT_TRUE(engine.isWindowToHalt(window())) << "a start in the page sets the window read";
}

// Three starts at the same point fail at different depths. The first two must leave type and text
// as they were; the third finds accessible text to fall back on and becomes a new unit.
TEST_F(EngineStart, AFailedSentenceKeepsTheUnitOrGivesAccessibleText) {
    const win::POINT first = OnText("First");
    ASSERT_TRUE(engine.initFromPoint(first.x, first.y));
    ASSERT_EQ(Text(), "First sentence here. ");
    {
        // Nothing built at the point: the unit read before stays.
        html::ScopedFault fault(html::Op::DocumentElementFromPoint, 1, html::FaultMode::Fail);
        EXPECT_FALSE(engine.initFromPoint(first.x, first.y));
        // Without this check the block would also pass if the start had failed earlier, for
        // another reason, and had not reached the faulted call.
        EXPECT_TRUE(html::Faults::Fired());
    }
    {
        // No sentence and no accessible text at the point: the same.
        acc::AccessibleSpec silent;
        // This description covers the whole window but has no name, so the fallback to accessible
        // text finds nothing. The rectangle must contain the point, or the description would not
        // be the one asked.
        silent.role = LONG(oleacc::ROLE_SYSTEM_TEXT);
        silent.rect = win::GetWindowRect(window());
        acc::RegisterAccessible(window(), std::move(silent));
        html::ScopedFault fault(html::Op::RangeMoveToPoint, 1, html::FaultMode::Fail);
        EXPECT_FALSE(engine.initFromPoint(first.x, first.y));
        EXPECT_TRUE(html::Faults::Fired());
        // The same fault is used again below, where the page's own accessible text has to answer,
        // so the nameless description must be gone by then.
        acc::ResetAccessibles();
    }
    EXPECT_EQ(engine.getTextType(), TXTCODE_RANGE);
    EXPECT_EQ(Text(), "First sentence here. ");
    {
        // No sentence at the point: the accessible text there is spoken as it is.
        html::ScopedFault fault(html::Op::RangeMoveToPoint, 1, html::FaultMode::Fail);
        ASSERT_TRUE(engine.initFromPoint(first.x, first.y));
        EXPECT_TRUE(html::Faults::Fired());
    }
    // A unit of this type has text but no page words, so getCurrentText answers while
    // getCurrentLacedText fails and leaves its output empty.
    EXPECT_EQ(engine.getTextType(), TXTCODE_SPEAKONLY);
    // The wording comes from the page's accessible text and is not fixed here; it just must not be
    // empty.
    EXPECT_NE(Text(), "");
    std::u16string speech;
    EXPECT_FALSE(engine.getCurrentLacedText(speech));
    EXPECT_EQ(U8(speech), "");
    // Reading goes on after the element whose accessible text was read.
    ASSERT_TRUE(engine.fastForward());
    // "Second one follows." is passed over: it belongs to the paragraph whose accessible text was
    // read, so the next unit is the combo box.
    EXPECT_EQ(engine.getTextType(), TXTCODE_FORMFIELD);
    EXPECT_EQ(Text(), "two");
}

TEST_F(EngineStart, LookingAheadAndSteppingBack) {
    const win::POINT first = OnText("First");
    ASSERT_TRUE(engine.initFromPoint(first.x, first.y));
    std::u16string speech;
    // The speech text is asked for first because that call fills the word list, whose size is
    // compared after looking ahead.
    engine.getCurrentLacedText(speech);
    const long words = engine.getSpeechTextArraySize();
    ASSERT_TRUE(engine.canFastForward());
    EXPECT_EQ(Text(), "First sentence here. ") << "looking ahead leaves the unit";
    EXPECT_EQ(engine.getSpeechTextArraySize(), words) << "and the word list";
    ASSERT_TRUE(engine.highlightcurrentrange());
    ASSERT_TRUE(engine.highlightWord(0));
    ASSERT_TRUE(engine.highlightWord(1));
    // Words count from 0, so word 1 is "sentence", and the blank after it belongs to the word.
    EXPECT_EQ(SelectionText(page), "sentence ");

    ASSERT_TRUE(engine.fastForward());
    EXPECT_EQ(Text(), "Second one follows.");
    // With start kind 2 the step back is refused for want of a session, and the trace says so. The
    // unit stays at the second sentence, so the same call with kind 1 can go back to the first.
    engine.setStartKind(2);
    EXPECT_FALSE(engine.rewind()) << "a start from a point needs a session";
    EXPECT_TRUE(traced.has("qlEngine::rewdSentence - no start point"));
    engine.setStartKind(1);
    ASSERT_TRUE(engine.rewind());
    EXPECT_EQ(Text(), "First sentence here. ");
    EXPECT_FALSE(engine.rewind()) << "the page's first sentence";
}

// A unit read from an element's name rather than from its text: the name is spoken, the element
// it names is coloured while it is, and reading goes on after the element.
TEST_F(EngineStart, ANameReadInPlaceOfAnElementGoesOnAfterIt) {
    struct Case {
        const char* name;
        const char* html;  // the element read has the id "e"; the pointer on its first text
        long code;
        std::string text;  // what the unit reads
        bool coloured;     // highlighting colours the element
        std::string next;  // the unit reading goes on to
    };
    // In the first row the pointer is on "Link words here" but the unit reads the title, and the
    // next unit is the tail paragraph: the link's own words are not read afterwards. In the
    // abbreviation row the next unit begins in the middle of a sentence, because reading resumes
    // right after the element.
    const Case cases[] = {
        {"a titled link",
         "<div><a id=e href=other.html title='Some other title'>Link words here</a></div>"
         "<p>Tail paragraph after the part.</p>",
         TXTCODE_ALTTEXT, "Some other title", true, "Tail paragraph after the part."},
        {"a titled span",
         "<div><span id=e title='Span title'>Span words</span></div><p>Tail end.</p>",
         TXTCODE_ALTTEXT, "Span title", true, "Tail end."},
        {"an abbreviation within a sentence: the rest of the sentence",
         "<p><abbr id=e title='World Health Organization'>WHO</abbr> publishes reports.</p>"
         "<p>Tail end.</p>",
         TXTCODE_ALTTEXT, "World Health Organization", true, "publishes reports."},
        {"an image: its alternative text",
         "<div><img id=e src=sea.png alt='A picture of the sea' width=60 height=30></div>"
         "<p>Tail end.</p>",
         TXTCODE_ALTTEXT, "A picture of the sea", true, "Tail end."},
        {"a button under the pointer: its label, the field not coloured",
         "<div><button id=e>Press here</button></div><p>Tail end.</p>", TXTCODE_FORMFIELD,
         "Press here", false, "Tail end."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        page = Show(c.html);
        // Colouring an element changes the page's markup, so a copy is taken before any
        // highlighting to compare with once the engine has moved on.
        const std::string original = Markup(page);
        const auto element = page.byId("e");
        const auto box = element->getBoundingClientRect();
        const win::RECT origin = win::GetWindowRect(window());
        // The point is 3 pixels inside the left edge and half-way down the box, so it falls on the
        // element's first text or image. An edge that cannot be read counts as 0.
        const win::POINT at{
            int(origin.left + box->left().value_or(0) + 3),
            int(origin.top + (box->top().value_or(0) + box->bottom().value_or(0)) / 2)};
        ASSERT_TRUE(engine.initFromPoint(at.x, at.y));
        EXPECT_EQ(engine.getTextType(), c.code);
        EXPECT_EQ(Text(), c.text);
        if (c.code == TXTCODE_ALTTEXT) {
            std::u16string speech;
            EXPECT_FALSE(engine.getCurrentLacedText(speech)) << "a name has no page words";
        }

        ASSERT_TRUE(engine.highlightcurrentrange());
        // A range of its own is laid over the element to ask for its background, so neither the
        // engine's range nor the selection is disturbed. Yellow, "ffff00", is expected where the
        // row says the element is coloured.
        auto elementText = page.all();
        elementText->moveToElementText(*element);
        EXPECT_EQ(U8(elementText->queryCommandValue(u"BackColor")), c.coloured ? "ffff00" : "");
        EXPECT_TRUE(engine.highlightWord(0)) << "the name's words show nothing of the page";

        // Looking ahead comes before the real step, which must still find the same next unit; a
        // look that moved the reading place would make the step skip it.
        EXPECT_TRUE(engine.canFastForward());
        ASSERT_TRUE(engine.fastForward());
        EXPECT_EQ(Markup(page), original) << "the element's colour taken off";
        EXPECT_EQ(engine.getTextType(), TXTCODE_RANGE);
        EXPECT_EQ(Text(), c.next);
        std::u16string speech;  // the host takes the speech text before it speaks
        ASSERT_TRUE(engine.getCurrentLacedText(speech));
        ASSERT_TRUE(engine.highlightcurrentrange());
        // Word 0 is counted in the word list of the speech text taken just above.
        ASSERT_TRUE(engine.highlightWord(0));
        // The first word is cut at the first blank and the blank put back: "Tail end." gives "Tail
        // ". Each expected text in the table holds a blank, which this cut relies on.
        EXPECT_EQ(SelectionText(page), c.next.substr(0, c.next.find(' ')) + " ");
        engine.unHighlightCurrentRange();
    }
}

TEST_F(EngineStart, SelectionAndHeaderOfAPage) {
    // The old content shows that the call clears its output instead of leaving it alone. A page
    // without a selection is a success with empty text, unlike the null window below, which fails.
    std::u16string text = u"old";
    EXPECT_TRUE(engine.getSelectionFromHwnd(window(), text));
    EXPECT_EQ(U8(text), "") << "no selection";
    ASSERT_TRUE(page.find("sentence here")->select());
    EXPECT_TRUE(engine.getSelectionFromHwnd(window(), text));
    EXPECT_EQ(U8(text), "sentence here");
    EXPECT_FALSE(engine.getSelectionFromHwnd(0, text));

    struct Case {
        const char* name;
        const char* html;
        bool parsed;
        std::string data;
    };
    // The name is matched without regard to case, so QUILLON and Quillon both count and "second"
    // replaces "first". A page whose METAs are for others still counts as parsed, with empty data;
    // a page with no META at all does not.
    const Case cases[] = {
        {"the last META named for the maker wins",
         "<head><meta name=QUILLON content=first><meta name=other content=x>"
         "<meta name=Quillon content=second></head><p>x</p>",
         true, "second"},
        {"no META of the maker", "<head><meta name=other content=x></head><p>x</p>", true, ""},
        {"no META at all", "<head><title>t</title></head><p>x</p>", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The returned page is not needed, since headerParse finds the document through the
        // window.
        Show(c.html);
        EXPECT_EQ(engine.headerParse(window()), c.parsed);
        // Checked for failed parses too. The second row must give "" although the first left
        // "second" in the same engine.
        EXPECT_EQ(U8(engine.headerData()), c.data);
    }
    EXPECT_FALSE(engine.headerParse(0));
    EXPECT_EQ(U8(engine.headerData()), "") << "a failed parse leaves no data behind";
}

}  // namespace
}  // namespace vl::htmlctrl::testing
