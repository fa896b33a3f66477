// The reading engine's Play path end to end: the unit from a window, its speech text, the unit
// coloured, every spoken word selected in turn, and reading on unit by unit to the page's end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "htmlctrl/desktop/qlEngine.h"
#include "htmlctrl/qlMathPlayerClass.h"
#include "htmlctrl/qlRangeHelperClass.h"
#include "htmlctrl/string_functions.h"
#include "htmlctrl/tests/engine_kit.h"
#include "platform/html/equation.h"

namespace vl::htmlctrl::testing {
namespace {

// Plays whole pages the way a host would, starting from a window and moving on with fastForward
// until it reports no further unit. For each unit the test takes the speech text, highlights the
// unit, steps through its words and then takes the word off. The text codes met on the way are
// collected, to prove that the page's special unit was reached. One undo at the end must restore
// the page's markup.
class EnginePlay : public EngineTest {};

TEST_F(EnginePlay, EveryWordIsSelectedAndReadingOnReachesThePagesEnd) {
    // Lives outside the loop, so its answer for "m" is available on whichever page holds the
    // equation; "x plus 1" is the text expected of that unit below.
    html::model::EquationPlugin plugin({u"math"});
    plugin.answer(u"m", {u"x plus 1",
                         u"<bookmark mark='a'/> x <bookmark mark='b'/> plus "
                         u"<bookmark mark='c'/> one",
                         false});
    struct Case {
        const char* page;
        long fieldOrEquation;  // the text code one unit on the way must have
    };
    const Case cases[] = {
        {"links.html", TXTCODE_RANGE},
        {"forms.html", TXTCODE_FORMFIELD},
        {"equation.html", TXTCODE_EQUATION},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        const Page page = Show(FixturePage(c.page));
        const std::string original = Markup(page);
        qlEngine engine;
        engine.setPrefs(&prefs);
        ASSERT_TRUE(engine.initFromHwnd(window()));
        std::vector<long> codes;
        // The limit keeps a fastForward that never returns false from hanging the test. In that
        // case `codes` reaches 40 entries and the size check after the loop fails.
        for (int unit = 0; unit < 40; ++unit) {
            SCOPED_TRACE("unit " + std::to_string(unit));
            codes.push_back(engine.getTextType());
            std::u16string speech;
            EXPECT_TRUE(engine.getCurrentLacedText(speech));
            EXPECT_FALSE(speech.empty());
            if (engine.getTextType() == TXTCODE_EQUATION) {
                std::u16string text;
                EXPECT_TRUE(engine.getCurrentText(text));
                EXPECT_EQ(U8(text), "x plus 1") << "the equation's own text";
            }
            EXPECT_TRUE(engine.highlightcurrentrange());
            for (long n = 0; n < engine.getSpeechTextArraySize(); ++n) {
                EXPECT_TRUE(engine.highlightWord(n)) << n;
                // Only plain text units are compared with the selection; for fields and equations
                // it is enough that each index is accepted.
                if (engine.getTextType() == TXTCODE_RANGE) ExpectSelectedWord(engine, page, n);
            }
            const std::string selected = SelectionText(page);
            // These marks must be accepted without disturbing the last word's selection. The -1
            // that takes the word off therefore has to come after them.
            for (long mark : {-2L, -4L, -5L}) {
                EXPECT_TRUE(engine.highlightWord(mark));
                EXPECT_EQ(SelectionText(page), selected) << mark;
            }
            EXPECT_TRUE(engine.highlightWord(-1));
            // No undo is called between units, so the markup check after the loop also fails if an
            // earlier unit's colour was left behind.
            if (!engine.fastForward()) break;
        }
        EXPECT_LT(codes.size(), 40u) << "reading on ends";
        // The special unit may come anywhere on the page; only its presence among the collected
        // codes matters.
        EXPECT_NE(std::find(codes.begin(), codes.end(), c.fieldOrEquation), codes.end());
        engine.unHighlightCurrentRange();
        EXPECT_EQ(Markup(page), original);
    }
}

}  // namespace
}  // namespace vl::htmlctrl::testing
