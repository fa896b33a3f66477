// The word list of a unit: the page's word units with their break, link and pronunciation.
#include <gtest/gtest.h>

#include "htmlctrl/qlRangerClass.h"
#include "htmlctrl/qlSwitchesClass.h"
#include "htmlctrl/tests/kit.h"
#include "platform/html/faults.h"

namespace vl::htmlctrl::testing {
namespace {

// Google Test makes a new fixture object for each TEST_F, so no word list passes from one test to
// the next. Inside a test the same ranger is built again and again, which also checks that a build
// replaces the earlier list and does not add to it.
class WordList : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        LoadFixtureIni();
        // The ranger gets the address of the fixture's store once. Tests below that load another
        // ini do not set it again before they build.
        ranger.setPrefs(&prefs);
    }

    // The words are turned into UTF-8 so that a failed comparison prints readable text.
    std::vector<std::string> RawWords() const {
        std::vector<std::string> out;
        for (const auto& w : ranger.rawWords())
            out.push_back(U8(w));
        return out;
    }

    // The link flags of the spoken entries: 1 begins a link; nothing flags a link's end (2).
    std::vector<long> Links() {
        // getLacedText runs before the speech entries are read, as in the break test below; the
        // joined text itself goes unused here.
        std::u16string laced;
        ranger.getLacedText(laced, false);
        std::vector<long> out;
        // Doubling the end flag keeps the two flags apart in one number: 3 would mean an entry
        // that both begins and ends a link. The lists expected below hold only 0 and 1, so an end
        // flag that is set fails the test.
        for (long i = 0; i < ranger.getSpeechTextArraySize(); ++i)
            out.push_back(ranger.getSpeechTextLinkStart(i) + 2 * ranger.getSpeechTextLinkEnd(i));
        return out;
    }

    qlRangerClass ranger;
};

using Words = std::vector<std::string>;

// Two cases belong together: the break at the end of the pre text is dropped because it is the
// last unit, while the same break between "end" and "next" is kept as an entry.
TEST_F(WordList, WordsAreThePagesWordUnitsWithTheirBlanks) {
    const struct {
        const char* rule;
        const char* html;
        const char* range;  // the unit's text; "" = a collapsed range at the start of "x"
        Words words;
    } cases[] = {
        {"every entry keeps its trailing blanks",
         "<p>Hello,  big world.</p>",
         "Hello, big world.",
         {"Hello, ", "big ", "world."}},
        {"a range ending inside a word takes the whole word",
         "<p>one two three</p>",
         "one tw",
         {"one ", "two "}},
        {"an empty range still takes the word that follows", "<p>one x two</p>", "", {"x "}},
        {"a blank last unit is dropped",
         "<pre>one two   \nthree</pre>",
         "one two   \r\n",
         {"one ", "two   "}},
        {"breaks are units of their own",
         "<p>end</p><p>next</p>",
         "end\r\nnext",
         {"end", "\r\n", "next"}},
        {"what the page hides is no word, and the words around it stay apart",
         "<p>Shown <span style='display:none'>secret</span>words <span hidden>x</span><span "
         "style='visibility:hidden'>gone</span>stay <details><summary>Sum</summary>inside"
         "</details></p>",
         "Shown words stay\r\nSum",
         {"Shown ", "words ", "stay", "\r\n", "Sum"}},
        {"an SVG's text elements and a ruby's reading end a word; its description is no word",
         "<p><svg><desc>A description</desc><text>shown</text></svg>label and "
         "<ruby>\xE6\xBC\xA2<rp>(</rp><rt>kan</rt><rp>)</rp></ruby>read.</p>",
         "shown label and \xE6\xBC\xA2 kan read.",
         {"shown ", "label ", "and ", "\xE6\xBC\xA2 ", "kan ", "read."}},
    };
    for (const auto& c : cases) {
        Page page(c.html);
        // For an empty range text the "x" in the page serves as a marker: collapsing to its start
        // leaves a point of no length just before it, and the expected list is the single word "x
        // ".
        auto range = *c.range ? page.find(c.range) : page.find("x");
        if (!*c.range) range->collapse(true);
        // A failed build leaves the whole test here, since the list would mean nothing; a wrong
        // list is only reported, and the later cases still run.
        ASSERT_TRUE(ranger.buildFromRange(range)) << c.rule;
        EXPECT_TRUE(ranger.isBuilt());
        EXPECT_EQ(RawWords(), c.words) << c.rule;
    }
}

// The test relies on the hyperlinks switch being off when it starts, as the first expectation
// shows.
TEST_F(WordList, HyperlinkFlags) {
    Page page(FixturePage("links.html"));
    const auto unit = page.find("Read the user guide first, then frequent questions.");
    ASSERT_TRUE(ranger.buildFromRange(unit));
    EXPECT_EQ(Links(), std::vector<long>(8, 0)) << "the hyperlinks switch is off";

    // The switch is not part of the ranger, so the unit is built again after the change before its
    // flags are read.
    qlBuildOptions().setHyperlinks(true);
    ASSERT_TRUE(ranger.buildFromRange(unit));
    EXPECT_EQ(RawWords(), (Words{"Read ", "the ", "user ", "guide ", "first, ", "then ",
                                 "frequent ", "questions."}));
    // Entries 2 and 6, "user " and "frequent ", carry the flag. "guide " lies in the same link as
    // "user " and gets 0.
    EXPECT_EQ(Links(), (std::vector<long>{0, 0, 1, 0, 0, 0, 1, 0}))
        << "a link's first word, also when it is inside an element of the link";

    // The same "guide " now gets 1, because the unit starts there and no earlier word of the link
    // is in the list.
    ASSERT_TRUE(ranger.buildFromRange(page.find("guide first")));
    EXPECT_EQ(Links(), (std::vector<long>{1, 0})) << "a unit that begins inside a link";
}

TEST_F(WordList, TheThresholdSwitchesLinkChecksOffForLongUnits) {
    qlBuildOptions().setHyperlinks(true);
    // The unit is 500 characters long: "link " is 5, the filler 480, the blank 1 and the digits
    // 14. The thresholds below stand exactly at and just under that length.
    const std::string filler(480, 'x');
    Page page("<p><a href=\"/\">link</a> " + filler + " 12345678901234</p>");
    const auto unit = page.all();
    ASSERT_EQ(unit->text()->size(), 500u);
    // The limit is inclusive: 500 still checks links in a unit of 500 and 499 does not. A
    // threshold of 0 sets no limit.
    for (const auto& [threshold, linked] : {std::pair{500, 1L}, {499, 0L}, {0, 1L}}) {
        LoadIni(FixtureText("html.ini") +
                "\r\n[hyperlinkconfig]\r\nthreshold=" + std::to_string(threshold) + "\r\n");
        ASSERT_TRUE(ranger.buildFromRange(unit));
        // at() throws on an empty list, so a build without entries fails the test rather than
        // reading past the end.
        EXPECT_EQ(Links().at(0), linked) << "threshold " << threshold;
    }
}

TEST_F(WordList, ALinkMoreThanThirtyLevelsUpIsNotFound) {
    qlBuildOptions().setHyperlinks(true);
    // From the innermost span, 30 steps up through the parents reach the link when 30 spans lie
    // between, so the word is flagged. With 31 spans the link is one step too far.
    for (const auto& [depth, linked] : {std::pair{30, 1L}, {31, 0L}}) {
        std::string html = "<p><a href=\"/\">";
        for (int i = 0; i < depth; ++i)
            html += "<span>";
        html += "deep";
        for (int i = 0; i < depth; ++i)
            html += "</span>";
        Page page(html + "</a> tail</p>");
        ASSERT_TRUE(ranger.buildFromRange(page.all()));
        EXPECT_EQ(Links().at(0), linked) << depth << " elements between the link and the word";
    }
}

TEST_F(WordList, PagePronunciations) {
    Page page(
        "<p>Say <span pron=\" tomayto \">tomato</span> and <span pron=\"\">potato</span> "
        "<span pron=\"two words\">x-y</span> now</p>");
    ASSERT_TRUE(ranger.buildFromRange(page.all()));
    // With the fixture's own setting the pron attributes change nothing. This list also shows that
    // "x-y" is two word units, which matters for the second expectation.
    EXPECT_EQ(RawWords(), (Words{"Say ", "tomato ", "and ", "potato ", "x-", "y ", "now"}))
        << "dopron=no";
    for (const char* on : {"yes", "YES"}) {
        std::string ini = FixtureText("html.ini");
        // The 9 is the length of "dopron=no". If the fixture lost that line, find would return
        // npos and replace would throw, so the test cannot pass with the switch unchanged.
        ini.replace(ini.find("dopron=no"), 9, std::string("dopron=") + on);
        LoadIni(ini);
        ASSERT_TRUE(ranger.buildFromRange(page.all()));
        // The value is trimmed and followed by one blank, even for "x-", which had none. An empty
        // attribute leaves "potato " alone, and both units of "x-y" get the full value, so it
        // appears twice.
        EXPECT_EQ(RawWords(),
                  (Words{"Say ", "tomayto ", "and ", "potato ", "two words ", "two words ", "now"}))
            << on;
    }
}

TEST_F(WordList, BreakFlagsEndWordsAtWhitespaceCharactersAndParagraphMarks) {
    Page page("<p>one<br>two</p><p>three</p>");
    ASSERT_TRUE(ranger.buildFromRange(page.all()));
    std::u16string laced;
    ASSERT_TRUE(ranger.getLacedText(laced, false));
    std::vector<std::string> spoken;
    for (long i = 0; i < ranger.getSpeechTextArraySize(); ++i) {
        std::u16string entry;
        ranger.getSpeechTextArrayEntry(i, entry);
        spoken.push_back(U8(entry));
    }
    // The br and the paragraph boundary give the same entry, so three words and two breaks make
    // five entries.
    EXPECT_EQ(spoken, (Words{"one", "\r\n", "two", "\r\n", "three"}))
        << "no unit is joined to the next across a break";
}

TEST_F(WordList, FailuresOfTheRangeEndTheBuildWithTheirTraceLines) {
    Page page("<p>one two three</p>");
    // k is the number of the call that fails: RangeText with 2 lets the first read of the text
    // succeed and fails the second, which has its own trace line.
    const struct {
        html::Op op;
        long k;
        bool built;
        const char* line;
    } steps[] = {
        {html::Op::RangeHtmlText, 1, false, "Exit: qlRangerClass::buildFromRange - getHtml failed"},
        {html::Op::RangeText, 1, false, "Exit: qlRangerClass::buildFromRange -  getText failed"},
        {html::Op::RangeDuplicate, 1, false,
         "Exit: qlRangerClass::buildFromRange -  duplicate failed"},
        {html::Op::RangeCollapse, 1, false,
         "Exit: qlRangerClass::buildFromRange -  collapse failed"},
        {html::Op::RangeText, 2, false,
         "Exit: qlRangerClass::buildFromRange -  getText failed (2)"},
        {html::Op::RangeMove, 1, true, "Exit: BuildfromRange: failed moving to next word"},
    };
    for (const auto& s : steps) {
        // Without this a line left by an earlier step could satisfy the check.
        traced.clear();
        // The range is taken before the fault is set, so the calls made to get it do not count
        // towards k.
        const auto range = page.all();
        {
            html::ScopedFault fault(s.op, s.k, html::FaultMode::Fail);
            EXPECT_EQ(ranger.buildFromRange(range), s.built) << s.line;
        }
        EXPECT_EQ(ranger.isBuilt(), s.built) << s.line;
        EXPECT_TRUE(traced.has(s.line)) << s.line;
    }
    // The last step of the table was the failed move, which still counts as built, so its one-word
    // list is what the ranger holds now.
    EXPECT_EQ(RawWords(), Words{"one "}) << "the failed step to the next word ends the walk";
    {
        const auto range = page.all();
        // The same move that merely ends the walk when it fails makes the whole build fail when it
        // throws.
        html::ScopedFault fault(html::Op::RangeMove, 1, html::FaultMode::Throw);
        EXPECT_FALSE(ranger.buildFromRange(range)) << "an error raised by the step";
    }
    // The text starts as "x" to show that a failed read also empties the caller's string.
    std::u16string text = u"x";
    EXPECT_FALSE(ranger.getRangeText(text));
    EXPECT_EQ(U8(text), "");
}

}  // namespace
}  // namespace vl::htmlctrl::testing
