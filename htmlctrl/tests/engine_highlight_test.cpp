// Highlighting while a unit is read: the unit coloured, the spoken word selected (or its chunk
// coloured), form fields' backgrounds, and everything given back afterwards.
#include <gtest/gtest.h>

#include <string>

#include "htmlctrl/desktop/qlEngine.h"
#include "htmlctrl/qlSwitchesClass.h"
#include "htmlctrl/tests/engine_kit.h"
#include "platform/html/element.h"
#include "platform/html/faults.h"
#include "platform/html/style.h"

namespace vl::htmlctrl::testing {
namespace {

// Drives the engine's highlighting on small pages and checks what it leaves in the page. Each test
// makes an element the current unit with readElement, calls highlightcurrentrange, and only then
// asks for words by index with highlightWord. The result is read back from the page itself, as a
// background colour, the selected text or the whole markup. Where a test goes on to undo the
// highlight, the page or field must return to the state it had before.
class EngineHighlight : public EngineTest {
protected:
    void TearDown() override {
        // The switch is reached through a global accessor and not through the fixture, so a test
        // that turns chunking on would otherwise pass it on to the tests after it.
        qlSwitches().setDoChunk(false);
        EngineTest::TearDown();
    }
    // The background colour every character of the element has, "" when none.
    static std::string BackColor(const Page& page, std::string_view id) {
        auto range = page.all();
        range->moveToElementText(*page.byId(id));
        return U8(range->queryCommandValue(u"BackColor"));
    }
    static std::string FieldBackground(const Page& page, std::string_view id) {
        return U8(page.byId(id)->style()->backgroundColor());
    }
};

TEST_F(EngineHighlight, WordsAreSelectedFromTheFirstOnAndWithinTheUnit) {
    const Page page = Show("<p id=p>First second third.</p><p>Other.</p>");
    // Taken before anything is coloured; the undo at the end has to reproduce this markup exactly.
    const std::string original = Markup(page);
    OpenEngine engine;
    engine.setPrefs(&prefs);
    engine.readElement(page.byId("p"), window());
    ASSERT_TRUE(engine.highlightcurrentrange());
    EXPECT_EQ(BackColor(page, "p"), "ffff00");
    EXPECT_TRUE(engine.highlightWord(-2)) << "the start mark of speech shows nothing";
    // Word 0 has to be shown before a later index is accepted, and the start mark -2 does not
    // count as showing it.
    EXPECT_FALSE(engine.highlightWord(1)) << "the first word comes first";
    EXPECT_TRUE(traced.has("qlEngine::highlightWord - justStartedHighlight"));
    EXPECT_TRUE(engine.highlightWord(0));
    EXPECT_EQ(SelectionText(page), "First ");
    EXPECT_TRUE(engine.highlightWord(1));
    EXPECT_EQ(SelectionText(page), "second ");
    // Indexes start at 0, so the word count itself is the first index past the end.
    const long count = engine.ranger().getRawWordCount();
    EXPECT_FALSE(engine.highlightWord(count));
    EXPECT_TRUE(traced.has("qlEngine::highlightWord - index out of range"));

    engine.disableSpeechHighlight();
    EXPECT_FALSE(engine.highlightWord(2));
    EXPECT_TRUE(engine.highlightWord(-1)) << "taking the word off is always allowed";
    EXPECT_EQ(SelectionText(page), "");

    EXPECT_TRUE(engine.unHighlightCurrentRange());
    EXPECT_EQ(Markup(page), original);
    // The undo above used up the one highlight, so a second undo has nothing to match and reports
    // false.
    EXPECT_FALSE(engine.unHighlightCurrentRange());
    EXPECT_TRUE(traced.has("Unhighlight prevented - no matching highlight call"));
}

TEST_F(EngineHighlight, WithoutColouringWordsAreStillSelected) {
    LoadIni("[restore]\nhilite=no\n");
    const Page page = Show("<p id=p>Plain words here.</p>");
    const std::string original = Markup(page);
    OpenEngine engine;
    engine.setPrefs(&prefs);
    engine.readElement(page.byId("p"), window());
    // With hilite=no the call still succeeds, although the markup stays as it was, and words can
    // be selected afterwards.
    EXPECT_TRUE(engine.highlightcurrentrange());
    EXPECT_EQ(Markup(page), original);
    EXPECT_TRUE(engine.highlightWord(0));
    EXPECT_TRUE(engine.highlightWord(1));
    EXPECT_EQ(SelectionText(page), "words ");
}

TEST_F(EngineHighlight, ChunksAreColouredWholeOneAfterTheOther) {
    LoadIni(Settings() + "\r\n");
    qlSwitches().setDoChunk(true);
    const Page page = Show(
        "<p id=p><span chunk=1 id=a>one two</span> <span chunk=2 id=b>three four</span></p>"
        "<p id=q>No chunks here.</p>");
    const std::string original = Markup(page);
    OpenEngine engine;
    engine.setPrefs(&prefs);

    // Chunking on but no chunk markup: nothing is coloured or selected by word.
    engine.readElement(page.byId("q"), window());
    ASSERT_TRUE(engine.highlightcurrentrange());
    // The selection as the highlight left it is the baseline, so the check does not depend on what
    // that selection holds.
    const std::string caret = SelectionText(page);
    EXPECT_TRUE(engine.highlightWord(0));
    EXPECT_EQ(SelectionText(page), caret);
    // `original` was taken before either paragraph was read, so the final comparison also requires
    // this unit to be given back.
    ASSERT_TRUE(engine.unHighlightCurrentRange());

    engine.readElement(page.byId("p"), window());
    ASSERT_TRUE(engine.highlightcurrentrange());
    EXPECT_EQ(BackColor(page, "a"), "") << "the unit is not coloured as a whole";
    // Words are counted across the unit, not per chunk: "one" and "two" are 0 and 1 in chunk a,
    // "three" and "four" are 2 and 3 in chunk b. Word 1 therefore changes nothing, while word 2
    // takes the colour off a and puts it on b.
    ASSERT_TRUE(engine.highlightWord(0));
    EXPECT_EQ(BackColor(page, "a"), "ffff00");
    const std::string firstChunk = Markup(page);
    ASSERT_TRUE(engine.highlightWord(1));
    EXPECT_EQ(Markup(page), firstChunk) << "a word of the same chunk repaints nothing";
    ASSERT_TRUE(engine.highlightWord(2));
    EXPECT_EQ(BackColor(page, "a"), "");
    EXPECT_EQ(BackColor(page, "b"), "ffff00");
    EXPECT_TRUE(engine.highlightWord(-2));
    // Chunk b is still coloured here, since -2 does not clear it; the undo has to remove a chunk's
    // colour as well as a unit's.
    EXPECT_TRUE(engine.unHighlightCurrentRange());
    EXPECT_EQ(Markup(page), original);
}

TEST_F(EngineHighlight, FormFieldsGetABackgroundThatIsGivenBack) {
    const Page page = Show("<p><textarea id=t style='background-color: red'>Notes</textarea></p>");
    OpenEngine engine;
    engine.setPrefs(&prefs);
    engine.readElement(page.byId("t"), window(), TXTCODE_FORMFIELD);

    // Under the pointer a field is read and highlighted but not coloured.
    engine.m_speakInfo.setFromPoint(true);
    EXPECT_TRUE(engine.highlightcurrentrange());
    EXPECT_EQ(FieldBackground(page, "t"), "red");
    // Nothing was coloured, so there is nothing to undo, even though the highlight call returned
    // true.
    EXPECT_FALSE(engine.unHighlightCurrentRange());

    engine.m_speakInfo.setFromPoint(false);
    ASSERT_TRUE(engine.highlightcurrentrange());
    EXPECT_EQ(FieldBackground(page, "t"), "ffff00");
    {
        // A style that cannot be had leaves the field coloured, and the undo stays possible.
        html::ScopedFault fault(html::Op::ElementStyle, 1, html::FaultMode::Throw);
        EXPECT_FALSE(engine.unHighlightCurrentRange());
        // Shows that the false came from the injected fault and not from a missing highlight.
        EXPECT_TRUE(html::Faults::Fired());
    }
    EXPECT_TRUE(engine.canUnhighlight());
    EXPECT_TRUE(engine.unHighlightCurrentRange());
    // The field's own inline colour has to come back; merely clearing the background would lose
    // the "red".
    EXPECT_EQ(FieldBackground(page, "t"), "red");
    EXPECT_FALSE(engine.unHighlightCurrentRange());

    // A tag that is not a form input is not coloured.
    engine.readElement(page.byId("t"), window(), TXTCODE_FORMFIELD);
    // Loaded after the unit is read, so only the highlight call meets the shorter list. It names
    // `input` alone, which leaves the textarea out.
    LoadIni("[inputs]\ninput\n");
    EXPECT_FALSE(engine.highlightcurrentrange());
}

}  // namespace
}  // namespace vl::htmlctrl::testing
