// The speech text with bookmarks and the word arrays, on small units and on every fixture page.
#include <gtest/gtest.h>

#include "htmlctrl/qlPhoneNumParseClass.h"
#include "htmlctrl/qlRangerClass.h"
#include "htmlctrl/qlSwitchesClass.h"
#include "htmlctrl/tests/kit.h"
#include "htmlctrl/tests/word_list_invariants.h"
#include "platform/sapi/speech_xml.h"

namespace vl::htmlctrl::testing {
namespace {

using Texts = std::vector<std::string>;

// The ranger is built from a page range, then asked for its speech text; the word arrays describe
// the last speech text made, not the last range built. Tests must therefore call Laced or
// getLacedText before they look at entries, spans or link flags.
class LacedText : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        LoadFixtureIni();
        ranger.setPrefs(&prefs);
    }

    // Besides answering the text, the call fills the arrays that Spoken and Spans read.
    std::string Laced(bool blankFlag = false) {
        std::u16string out;
        EXPECT_TRUE(ranger.getLacedText(out, blankFlag));
        return U8(out);
    }
    // Keeps the empty entries. They hold the places of units joined to an earlier entry, so an
    // index here is still a unit's index.
    Texts Spoken() const {
        Texts out;
        for (long i = 0; i < ranger.getSpeechTextArraySize(); ++i) {
            std::u16string entry;
            ranger.getSpeechTextArrayEntry(i, entry);
            out.push_back(U8(entry));
        }
        return out;
    }
    // A span is the number of units spoken with an entry, and 0 marks a placeholder.
    std::vector<long> Spans() const {
        std::vector<long> out;
        for (long i = 0; i < ranger.getSpeechTextArraySize(); ++i)
            out.push_back(ranger.getWordSpan(i));
        return out;
    }

    qlRangerClass ranger;
};

// "can't go" has three units, "can", "'t " and "go". Without the blank flag the first two are
// joined: entry 0 is "can't " with span 2, entry 1 is an empty placeholder with span 0, and "go"
// keeps bookmark 3 because bookmarks count units. In each row the spans add up to the number of
// units.
TEST_F(LacedText, EdgeTable) {
    const struct {
        const char* rule;
        const char* html;
        bool blankFlag;
        long firstBookmark;
        const char* pauseTag;
        const char* laced;
        Texts spoken;
        std::vector<long> spans;
    } cases[] = {
        {"units without a blank between them are spoken as one word; its bookmark counts units",
         "<p>can't go</p>",
         false,
         1,
         "",
         "<bookmark mark='1'/> can&apos;t  <bookmark mark='3'/> go ",
         {"can't ", "", "go"},
         {2, 0, 1}},
        {"with the blank flag every unit is a word",
         "<p>can't go</p>",
         true,
         1,
         "",
         "<bookmark mark='1'/> can  <bookmark mark='2'/> &apos;t  <bookmark mark='3'/> go  ",
         {"can ", "'t ", "go "},
         {1, 1, 1}},
        {"a unit with the break flag ends a word without a blank",
         "<p>end</p><p>next</p>",
         false,
         1,
         "",
         "<bookmark mark='1'/> end <bookmark mark='2'/> \r\n <bookmark mark='3'/> next ",
         {"end", "\r\n", "next"},
         {1, 1, 1}},
        {"units that never end are one entry and placeholders",
         "<p>rock'n'roll</p>",
         false,
         1,
         "",
         "<bookmark mark='1'/> rock&apos;n&apos;roll ",
         {"rock'n'roll", "", ""},
         {3, 0, 0}},
        {"the first bookmark number",
         "<p>one two</p>",
         false,
         10,
         "",
         "<bookmark mark='10'/> one  <bookmark mark='11'/> two ",
         {"one ", "two"},
         {1, 1}},
        {"the pause tag follows the blank after each entry",
         "<p>one two</p>",
         false,
         1,
         "P",
         "<bookmark mark='1'/> one  P<bookmark mark='2'/> two P",
         {"one ", "two"},
         {1, 1}},
    };
    for (const auto& c : cases) {
        Page page(c.html);
        // One ranger serves all rows, so number and pause tag are set every time; the row after
        // the one starting at 10 would otherwise still count from 10.
        ranger.setFirstBookmark(c.firstBookmark);
        ranger.setPauseTag(U16(c.pauseTag));
        ASSERT_TRUE(ranger.buildFromRange(page.all())) << c.rule;
        // Must come before the two checks below, which read the arrays this call fills.
        EXPECT_EQ(Laced(c.blankFlag), c.laced) << c.rule;
        EXPECT_EQ(Spoken(), c.spoken) << c.rule;
        EXPECT_EQ(Spans(), c.spans) << c.rule;
    }
}

TEST_F(LacedText, ArraysOutsideTheirRangeAndWithoutAUnit) {
    Page page("<p>one two</p>");
    ASSERT_TRUE(ranger.buildFromRange(page.all()));
    Laced();
    std::u16string entry = u"x";
    // The page has two units, so 2 is the first index past the end. The output is cleared on
    // failure, as the old "x" shows.
    EXPECT_FALSE(ranger.getSpeechTextArrayEntry(2, entry));
    EXPECT_EQ(U8(entry), "");
    EXPECT_FALSE(ranger.getOrigTextArrayEntry(-1, entry));
    EXPECT_EQ(ranger.getSpeechTextLinkStart(2), 0);
    EXPECT_EQ(ranger.getSpeechTextLinkEnd(0), 0);
    // Outside the range the span is -1, because 0 already means a placeholder. The link flags
    // above have no such value and answer 0, the same as for a word that is no link.
    EXPECT_EQ(ranger.getWordSpan(2), -1);

    // A failed build: no text, and the arrays of the last speech text stay.
    {
        html::ScopedFault fault(html::Op::RangeHtmlText, 1, html::FaultMode::Fail);
        EXPECT_FALSE(ranger.buildFromRange(page.all()));
    }
    std::u16string laced = u"old";
    EXPECT_FALSE(ranger.getLacedText(laced, false));
    EXPECT_EQ(U8(laced), "");
    // Neither the failed build nor the failed call for text touches the arrays, so words already
    // handed out for speaking can still be looked up.
    EXPECT_EQ(Spoken(), (Texts{"one ", "two"}));
}

TEST_F(LacedText, AJoinedWordIsALinkWhenAnyOfItsUnitsBeginsOne) {
    qlBuildOptions().setHyperlinks(true);
    // The link begins inside the word, at "'t", which is the second unit. That unit becomes a
    // placeholder, so its flag has to move to entry 0, where the whole word "can't " is spoken.
    Page page("<p>can<a href=\"/\">'t</a> go</p>");
    ASSERT_TRUE(ranger.buildFromRange(page.all()));
    Laced();
    EXPECT_EQ(Spoken(), (Texts{"can't ", "", "go"}));
    EXPECT_EQ(ranger.getSpeechTextLinkStart(0), 1);
    EXPECT_EQ(ranger.getSpeechTextLinkStart(2), 0);
    Laced();  // a second call gives the same flags
    // The flag is still 1, so joining again from the same units does not add the link a second
    // time.
    EXPECT_EQ(ranger.getSpeechTextLinkStart(0), 1);
}

TEST_F(LacedText, PageTextCannotAddMarkupToTheSpeechRequest) {
    Page page(FixturePage("markup.html"));
    ASSERT_TRUE(ranger.buildFromRange(page.all()));
    std::u16string laced;
    ASSERT_TRUE(ranger.getLacedText(laced, false));
    EXPECT_EQ(CheckWordList(ranger, page.all(), laced), "");

    // The speech layer reads it as one stretch of text at full volume, with one bookmark per
    // spoken entry, in order, each followed by its entry's words.
    const auto segments = sapi::ParseSpeechText(laced, true);
    // The page contains text that looks like a volume tag and a bookmark. Had the speech layer
    // obeyed the first, the text would not be one segment at volume 100.
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].prosody.volume, 100);
    std::vector<std::string> heard;
    long next = 0;
    // A bookmark's stretch of text runs from its offset to the next bookmark's, and the last one's
    // to the end of the segment.
    for (std::size_t b = 0; b < segments[0].bookmarks.size(); ++b) {
        const auto& mark = segments[0].bookmarks[b];
        const auto end = b + 1 < segments[0].bookmarks.size() ? segments[0].bookmarks[b + 1].offset
                                                              : segments[0].text.size();
        // Finds the entry belonging to this bookmark by passing over placeholders. The index is
        // raised as the entry is read, so at the check it is the unit's place counted from 1,
        // which is the bookmark's number: for "can't ", "", "go" the third entry is met with next
        // at 3.
        while (next < ranger.getSpeechTextArraySize()) {
            std::u16string entry;
            ranger.getSpeechTextArrayEntry(next++, entry);
            if (entry.empty()) continue;
            EXPECT_EQ(U8(mark.mark), std::to_string(next));
            // One blank is written on each side of an entry, in addition to any blank of its own.
            EXPECT_EQ(segments[0].text.substr(mark.offset, end - mark.offset), u" " + entry + u" ");
            break;
        }
        heard.push_back(U8(trimBlanks(segments[0].text.substr(mark.offset, end - mark.offset))));
    }
    // The page's tag-like text comes out as ordinary words. The empty item is a spoken entry that
    // trims to nothing, not a placeholder, since the loop above passes over those.
    EXPECT_EQ(heard,
              (Texts{"Less",   "<",   "more",    "and",         "it's",        "fine.",     "A",
                     "sneaky", "'>",  "<volume", "level='0'/>", "text",        "\"here\".", "",
                     "Tom",    "and", "Jerry",   "<bookmark",   "mark='99'/>", "ends."}));
}

// Controls and noncharacters a page holds stay in their words, from the page's words to what the
// speech layer reads of the speech text.
TEST_F(LacedText, ControlsAndNoncharactersStayInTheirWords) {
    // The bytes spell U+0001, U+000B, U+0081, U+FFFF and U+FDD0, each between two letters of a
    // word. The z after each also ends the hexadecimal escape, which would otherwise run on into
    // any hexadecimal digit that followed.
    Page page("<p>one a\x01z b\x0Bz c\xC2\x81z d\xEF\xBF\xBFz e\xEF\xB7\x90z end.</p>");
    ASSERT_TRUE(ranger.buildFromRange(page.all()));
    const Texts words = {
        "one ", "a\x01z ", "b\x0Bz ", "c\xC2\x81z ", "d\xEF\xBF\xBFz ", "e\xEF\xB7\x90z ", "end."};
    Laced();
    EXPECT_EQ(Spoken(), words);
    std::u16string laced;
    ASSERT_TRUE(ranger.getLacedText(laced, false));
    EXPECT_EQ(CheckWordList(ranger, page.all(), laced), "");
    const auto segments = sapi::ParseSpeechText(laced, true);
    ASSERT_EQ(segments.size(), 1u);
    std::string heard;
    // Each word already ends with its own blank, apart from the last, and gets one more on each
    // side, so "one " is expected as " one" with two blanks after it.
    for (const auto& w : words)
        heard += " " + w + " ";
    EXPECT_EQ(U8(segments[0].text), heard);
}

TEST_F(LacedText, InvariantsHoldOnEveryFixturePage) {
    // Link flags take another path through the units, so each page is checked with hyperlinks off
    // and on.
    for (const bool hyperlinks : {false, true}) {
        qlBuildOptions().setHyperlinks(hyperlinks);
        for (const auto& name : FixturePages()) {
            Page page(FixturePage(name));
            const auto body = page.all();
            ASSERT_TRUE(ranger.buildFromRange(body)) << name;
            std::u16string laced;
            ASSERT_TRUE(ranger.getLacedText(laced, false)) << name;
            EXPECT_EQ(CheckWordList(ranger, body, laced, {.samples = 0}), "") << name;
            const auto segments = sapi::ParseSpeechText(laced, true);
            // At most one rather than exactly one, which leaves room for a page that gives the
            // speech layer no segment.
            EXPECT_LE(segments.size(), 1u) << name << ": markup changed the voice";
        }
    }
}

// Prefix and suffix replace the whole bookmark tag and the number is written between them. The
// blanks around each entry are not part of the form and stay, as in "[1] one  [2] two ".
TEST_F(LacedText, TheBookmarkFormIsTheHostsOnceItSetsOne) {
    Page page("<p>one two</p>");
    ranger.setBookmarkPrefix(u"[");
    ranger.setBookmarkSuffix(u"]");
    ASSERT_TRUE(ranger.buildFromRange(page.all()));
    EXPECT_EQ(Laced(), "[1] one  [2] two ");
}

}  // namespace
}  // namespace vl::htmlctrl::testing
