// What the word list reads once per unit: html.ini's answers kept per character and tag, and
// the link walk kept per element, give what the store and a walk per word give.
#include <gtest/gtest.h>

#include "htmlctrl/qlRangerClass.h"
#include "htmlctrl/qlSwitchesClass.h"
#include "htmlctrl/tests/kit.h"
#include "htmlctrl/word_list_rules.h"

namespace vl::htmlctrl::testing {
namespace {

class WordListRulesTest : public ControlTest {};

TEST_F(WordListRulesTest, EveryAnswerIsTheStores) {
    LoadIni(
        "[whitespace]\r\nchr(9)\r\nchr(13)\r\n"
        "[paragraphs]\r\n<P\r\n</p>\r\n<br\r\n<\xC3\x89TAPE\r\n\xC3\xA9t\r\n"
        "[hyperlinks]\r\na\r\nArea\r\n"
        "[replacechars]\r\n&={space}and{space}\r\nchr(233)=e acute\r\nx=\r\n"
        "[punc]\r\n.\r\n\xC3\x89\r\n");
    WordListRules rules(prefs);
    // Each text is asked twice, so that the kept answer is checked as well as the first.
    for (int pass = 0; pass < 2; ++pass) {
        for (const char* text : {"plain", "tab\there", "line\r\n", "", "\xC3\xA9"})
            EXPECT_EQ(rules.anyWhitespace(U16(text)), prefs.anyCharListed(u"whitespace", U16(text)))
                << text;
        for (const char* html : {"word ", "word<P>", "word<p class=x>", "a</P>", "<BR>", "<b", "x<",
                                 "", "\xC3\x89tape", "<\xC3\xA9tape>", "Et", "<p"}) {
            const bool store = [&] {
                const auto* marks = prefs.lowerLines(u"paragraphs");
                const auto lower = text::Lower(U16(html));
                if (!marks) return false;
                for (const auto& mark : *marks)
                    if (lower.find(mark) != std::u16string::npos) return true;
                return false;
            }();
            EXPECT_EQ(rules.hasParagraphMarks(U16(html)), store) << html;
        }
        for (const char* tag : {"A", "a", "AREA", "B", ""})
            EXPECT_EQ(rules.isHyperlinkTag(U16(tag)), prefs.isListed(U16(tag), u"hyperlinks"))
                << tag;
        for (char16_t c : {u'&', u'x', u'\u00e9', u'\u00c9', u'y'}) {
            std::u16string value;
            const bool replaced = prefs.getCharValue(u"replacechars", c, value) && !value.empty();
            const std::u16string* kept = rules.replacement(c);
            EXPECT_EQ(kept != nullptr, replaced) << int(c);
            if (kept && replaced) {
                EXPECT_EQ(*kept, value) << int(c);
            }
            EXPECT_EQ(rules.isPunctuation(c), prefs.isListed(std::u16string(1, c), u"punc"))
                << int(c);
        }
    }
}

TEST_F(WordListRulesTest, ASectionThatIsAbsentAnswersAsAbsent) {
    LoadIni("[other]\r\nx=y\r\n");
    WordListRules rules(prefs);
    EXPECT_FALSE(rules.anyWhitespace(u"\t\r\n"));
    EXPECT_FALSE(rules.hasParagraphMarks(u"<p>"));
    EXPECT_FALSE(rules.isHyperlinkTag(u"A"));
    EXPECT_EQ(rules.replacement(u'&'), nullptr);
    EXPECT_FALSE(rules.isPunctuation(u'.'));
}

// Links of many elements, some nested, words of one element between them: whether each word starts
// a link follows from its own element's walk, whichever walks were made before it.
TEST_F(WordListRulesTest, LinkFlagsOfWordsAcrossManyElements) {
    LoadFixtureIni();
    qlBuildOptions().setHyperlinks(true);
    std::string html = "<p>";
    std::vector<long> expected;
    for (int i = 0; i < 12; ++i) {
        if (i % 3 == 0) {
            html += "<a href=\"/\"><span><b>in" + std::to_string(i) + "</b> deep</span></a> ";
            expected.insert(expected.end(), {1, 0});
        } else {
            html += "<a href=\"/\">one two three</a> ";
            expected.insert(expected.end(), {1, 0, 0});
        }
        html += "<i>plain</i> words ";
        expected.insert(expected.end(), {0, 0});
    }
    html += "end</p>";
    expected.push_back(0);
    Page page(html);
    qlRangerClass ranger;
    ranger.setPrefs(&prefs);
    ASSERT_TRUE(ranger.buildFromRange(page.all()));
    std::u16string laced;
    ASSERT_TRUE(ranger.getLacedText(laced, false));
    std::vector<long> flags;
    for (long i = 0; i < ranger.getSpeechTextArraySize(); ++i)
        flags.push_back(ranger.getSpeechTextLinkStart(i));
    EXPECT_EQ(flags, expected);
}

}  // namespace
}  // namespace vl::htmlctrl::testing
