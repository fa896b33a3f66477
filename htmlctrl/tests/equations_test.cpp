// Equations: recognised by html.ini and the plug-in's version, read through accessibility and
// the plug-in's interface in the order the plug-in expects, split into words at its bookmarks,
// and highlighted part by part.
#include <gtest/gtest.h>

#include "htmlctrl/qlHtmlOpsClass.h"
#include "htmlctrl/qlMathPlayerClass.h"
#include "htmlctrl/tests/kit.h"
#include "platform/html/equation.h"

namespace vl::htmlctrl::testing {
namespace {

// The scripted answers are given for "m"; "n" is left to what the plug-in model makes of the
// element's own text; "s" is an ordinary element that must not be taken for an equation.
constexpr const char* kEquationPage =
    "<p>Sum: <math id=m>x + 1</math> and <math id=n>a = b</math> <span id=s>not</span></p>";

// The equation reader is one shared object, reached through qlMathPlayer(), and ControlTest
// replaces it around each test. It has to be given the settings store here because LoadIni does
// not hand it over.
class Equations : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        LoadIni(ShippedText("html.ini"));
        ops.setPrefs(&prefs);  // hands the store to the equation reader
    }
    static std::vector<std::u16string> Words() {
        std::vector<std::u16string> words;
        std::u16string word;
        // getWord answers false past the last word, which ends the loop without asking for the
        // count.
        for (long i = 0; qlMathPlayer().getWord(i, word); ++i)
            words.push_back(word);
        return words;
    }
    qlHtmlOpsClass ops;
    Page page{kEquationPage};
};

TEST_F(Equations, ReadingAnEquationMakesThePluginsCallsInOrder) {
    html::model::EquationPlugin plugin({u"math"});
    // The answer holds the English text, the spoken text with its bookmarks, and a flag that makes
    // highlighting fail when true. The middle bookmark has blanks in its mark and no word after
    // it, so the reading must trim the one to "b" and fill the other with a comma.
    plugin.answer(u"m", {u"x plus 1",
                         u"<bookmark mark='a'/> x <bookmark mark=' b '/>"
                         u"<bookmark mark='c'/>y ",
                         false});
    auto& math = qlMathPlayer();
    // Colours are held with red in the lowest byte and passed to the plug-in as red, green, blue.
    // 0x00102030 becomes 48, 32, 16, and the background 0x0000FFFF becomes 255, 255, 0.
    math.setFgColor(0x00102030);
    math.setBgColor(0x0000FFFF);
    ASSERT_TRUE(math.getFromElement(page.byId("m")));
    // The whole list is compared, so an added, missing or moved call fails the test. The English
    // text is read before the session begins, the options are set before the spoken text is asked
    // for, and the colours come last.
    EXPECT_EQ(plugin.calls(),
              (std::vector<std::string>{
                  "m: accValue()", "m: begin(0)", "m: setOption(0, 63)", "m: setOption(1, 63)",
                  "m: setOption(2, 0)", "m: setOption(3, 64)", "m: spokenText()",
                  "m: setColour(3, 255, 255, 0)", "m: setColour(2, 48, 32, 16)",
                  "m: setColour(1, 0, 0, 255)", "m: setColour(0, 255, 255, 255)"}));
    std::u16string text;
    math.getEquationText(text);
    EXPECT_EQ(U8(text), "x plus 1");
    EXPECT_TRUE(traced.has("English text is: x plus 1"));
    EXPECT_EQ(math.marks(), (std::vector<std::u16string>{u"a", u"b", u"c"}));
    EXPECT_EQ(Words(), (std::vector<std::u16string>{u"x", u",", u"y"}))
        << "the word after the last bookmark is spoken";
    EXPECT_EQ(math.getWordCount(), 3);
    // The plug-in's own marks are replaced by numbers from 1, while marks() keeps the originals in
    // the same order. Word 1 is therefore bookmark 2 in the speech text and "b" to the plug-in.
    math.getSapiString(text);
    EXPECT_EQ(U8(text), "<bookmark mark='1'/> x <bookmark mark='2'/> , <bookmark mark='3'/> y ");

    // Highlighting parts: a word's mark, none (-1), and nothing for a word that is not there.
    const auto before = plugin.calls().size();
    // Calls pile up in the plug-in model, so their number was noted just before, and the
    // comparison below takes what came after it.
    EXPECT_TRUE(math.highlightEquationWord(1));
    EXPECT_TRUE(math.partHighlighted());
    EXPECT_TRUE(math.highlightEquationWord(-1));
    EXPECT_FALSE(math.partHighlighted());
    // There are three words, so 3 is the first index past the end.
    EXPECT_FALSE(math.highlightEquationWord(3));
    EXPECT_FALSE(math.highlightEquationWord(1000));
    qlHtmlInfoClass unit;
    unit.setElement(page.byId("m"));
    // The element is right but the unit's type is not yet set; once it is, the same call succeeds.
    EXPECT_FALSE(math.restoreEquation(unit)) << "not an equation unit";
    unit.setTextCode(TXTCODE_EQUATION);
    EXPECT_TRUE(math.restoreEquation(unit));
    EXPECT_TRUE(math.releaseEquation());
    const auto calls = plugin.calls();
    // Word 1 reaches the plug-in by its mark "b", not by the number the speech text gives it. The
    // refused calls add nothing to the list.
    EXPECT_EQ(std::vector<std::string>(calls.begin() + long(before), calls.end()),
              (std::vector<std::string>{"m: highlightPart(b)", "m: highlightPart(p0)",
                                        "m: highlightPart(15)", "m: highlightPart(p0)"}));
    // Index 0 was a valid word before the release; afterwards no word can be highlighted until an
    // equation is read again.
    EXPECT_FALSE(math.highlightEquationWord(0)) << "released";
}

// Words and marks stay equal in number in each row, so an index means the same in both. A last
// bookmark without a word still gives a pause, and one left open is dropped with its mark. Text
// without bookmarks gives no words at all, although the reading itself succeeds.
TEST_F(Equations, SpokenTextsSplitIntoWords) {
    html::model::EquationPlugin plugin({u"math"});
    const struct {
        const char* what;
        const char16_t* spoken;
        std::vector<std::u16string> words, marks;
    } cases[] = {
        {"the last bookmark without a word: a pause",
         u"<bookmark mark='p1'/>x<bookmark mark='p2'/>",
         {u"x", u", "},
         {u"p1", u"p2"}},
        {"one bookmark", u"<bookmark mark='p1'/> seven ", {u"seven"}, {u"p1"}},
        {"a last bookmark left open", u"<bookmark mark='p1'/>x<bookmark mark='p2", {u"x"}, {u"p1"}},
        {"no bookmark: nothing to say", u"it's x's", {}, {}},
        {"nothing", u"", {}, {}},
    };
    for (const auto& c : cases) {
        plugin.answer(u"m", {u"english", c.spoken, false});
        // The same element is read again for each row. The last two rows expect empty lists after
        // rows that had words, so a reading must clear what the one before it left.
        ASSERT_TRUE(qlMathPlayer().getFromElement(page.byId("m"))) << c.what;
        EXPECT_EQ(Words(), c.words) << c.what;
        EXPECT_EQ(qlMathPlayer().marks(), c.marks) << c.what;
    }
    // Unscripted, the plug-in marks every word of the element's text.
    ASSERT_TRUE(qlMathPlayer().getFromElement(page.byId("n")));
    EXPECT_EQ(Words(), (std::vector<std::u16string>{u"a", u"=", u"b"}));
}

// The plug-in reads the page's characters back as words; in the speech text they are written as
// the page's own words are, so an equation cannot add markup to the speech request.
TEST_F(Equations, AnEquationsWordsAreWrittenAsTextInTheSpeechText) {
    html::model::EquationPlugin plugin({u"math"});
    const Page inequality("<p><math id=m>x &lt; y &amp; z</math></p>");
    ASSERT_TRUE(qlMathPlayer().getFromElement(inequality.byId("m")));
    // The page's entities are already characters by now, so getWord gives "<" and "&" plainly.
    // Escaping is done just when the speech text is put together, as the next expectation shows
    // with &lt; and &amp;.
    EXPECT_EQ(Words(), (std::vector<std::u16string>{u"x", u"<", u"y", u"&", u"z"}));
    std::u16string text;
    qlMathPlayer().getSapiString(text);
    EXPECT_EQ(U8(text),
              "<bookmark mark='1'/> x <bookmark mark='2'/> &lt; <bookmark mark='3'/> y "
              "<bookmark mark='4'/> &amp; <bookmark mark='5'/> z ");
}

TEST_F(Equations, RecognitionFollowsHtmlIniAndThePluginVersion) {
    const struct {
        const char* what;
        const char* ini;
        std::optional<double> version;
        bool read, highlighted;
    } cases[] = {
        {"shipped settings, version 2.1", nullptr, 2.1, true, true},
        {"version 1.9", nullptr, 1.9, true, false},
        {"no version interface", nullptr, std::nullopt, true, false},
        {"highlighting off",
         "[mathplayer]\r\nenable=YES\r\nhighlight=no\r\nhighlightversion=2.0\r\n"
         "[mathplayertags]\r\nmath\r\n",
         2.1, true, false},
        {"no lowest version",
         "[mathplayer]\r\nenable=yes\r\nhighlight=yes\r\n[mathplayertags]\r\nmath\r\n", 9.0, true,
         false},
        {"not enabled", "[mathplayer]\r\nenable=no\r\n[mathplayertags]\r\nmath\r\n", 2.1, false,
         false},
    };
    // The shipped settings let version 2.1 in and keep 1.9 out. Where html.ini names no lowest
    // version, even 9.0 is not highlighted, so a missing setting means no rather than any version.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LoadIni(c.ini ? std::string(c.ini) : ShippedText("html.ini"));
        // The reader remembers its answer, so a new one is put in place for each row; without
        // that, the first row's answer would stand for the rest.
        qlMathPlayer() = qlMathPlayerClass{};
        qlMathPlayer().setPrefs(&prefs);
        html::model::EquationPlugin plugin({u"math"}, c.version);
        EXPECT_EQ(qlMathPlayer().isMathElementNoHighlight(page.byId("m")), c.read);
        EXPECT_EQ(qlMathPlayer().isMathElement(page.byId("m")), c.highlighted);
        // A span is not among the tags listed under [mathplayertags], so it is refused in rows
        // where highlighting is on as well.
        EXPECT_FALSE(qlMathPlayer().isMathElement(page.byId("s")));
    }
    // The answer is kept for the process, whatever html.ini says later.
    LoadIni(ShippedText("html.ini"));
    html::model::EquationPlugin plugin({u"math"}, 1.9);
    EXPECT_FALSE(qlMathPlayer().isMathElement(page.byId("m")));
    LoadIni(
        "[mathplayer]\r\nenable=yes\r\nhighlight=yes\r\nhighlightversion=1.0\r\n"
        "[mathplayertags]\r\nmath\r\n");
    // Version 1.9 would pass the lowest version 1.0 given here, but the reader is still the one
    // from the last row and holds to its earlier answer.
    EXPECT_FALSE(qlMathPlayer().isMathElement(page.byId("m")));
    qlMathPlayer().setPrefs(nullptr);
    // Without a settings store no element is recognised, not even for reading without
    // highlighting.
    EXPECT_FALSE(qlMathPlayer().isMathElementNoHighlight(page.byId("m")));
}

// Reading stops at the first step that fails, and each step has its own trace line. The test makes
// the steps fail one after another: the accessible object, its English value, then the plug-in's
// own interface.
TEST_F(Equations, WithoutThePluginNoEquationIsRead) {
    std::u16string english;
    EXPECT_FALSE(qlMathPlayer().getEnglishText(page.byId("m"), english));
    EXPECT_FALSE(qlMathPlayer().getFromElement(page.byId("m")));
    EXPECT_TRUE(traced.has("qlMathPlayerClass::getFromElement - QI:iaccMath failed"));
    EXPECT_FALSE(qlMathPlayer().isMathElement(page.byId("m")));
    html::model::EquationPlugin plugin({u"math"});
    plugin.answer(u"m", {std::nullopt, u"<bookmark mark='p1'/>x", false});
    // Spoken text was scripted, but with no English value the reading ends before it is used.
    EXPECT_FALSE(qlMathPlayer().getFromElement(page.byId("m")));
    EXPECT_TRUE(traced.has("qlMathPlayerClass::getFromElement - get_accValue failed"));
    EXPECT_TRUE(qlMathPlayer().getEnglishText(page.byId("n"), english));
    EXPECT_EQ(U8(english), "a = b");
    {
        // The fault throws instead of failing, so this also shows that an exception from the
        // interface is turned into false with a trace line and does not reach the caller.
        html::ScopedFault fault(html::Op::AccessibleAsEquation, 1, html::FaultMode::Throw);
        EXPECT_FALSE(qlMathPlayer().getFromElement(page.byId("n")));
        EXPECT_TRUE(traced.has("qlMathPlayerClass::getFromElement - QI:iMath failed"));
    }
    // The flag is true here: the equation is read as usual, and just the highlighting is refused.
    plugin.answer(u"n", {u"a equals b", u"<bookmark mark='p1'/>a", true});
    ASSERT_TRUE(qlMathPlayer().getFromElement(page.byId("n")));
    EXPECT_FALSE(qlMathPlayer().highlightEquationWord(0)) << "the plug-in fails to highlight";
    EXPECT_TRUE(traced.has("</highlight err -1>"));
}

}  // namespace
}  // namespace vl::htmlctrl::testing
