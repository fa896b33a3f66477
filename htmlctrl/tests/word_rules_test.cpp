// Word text rules: web and e-mail addresses, and character replacement.
#include <gtest/gtest.h>

#include "htmlctrl/qlRangerClass.h"
#include "htmlctrl/tests/kit.h"

namespace vl::htmlctrl::testing {
namespace {

// Some lines are there to have no effect: a [webpron] line with an empty key, one without an
// equals sign, and the two-letter key "ab". Codes 38, 160 and 8364 are the ampersand, the no-break
// space and the euro sign, so the ampersand has two lines and the first must win.
constexpr const char* kRules =
    "[webstarts]\r\nwww.\r\nhttp://\r\n"
    "[webends]\r\n.org\r\n.COM\r\n"
    "[webpron]\r\nwww.=w w w dot\r\n.=dot\r\n@=at\r\n=empty key\r\nno equals sign\r\n"
    "[punc]\r\n.\r\n,\r\n"
    "[replacechars]\r\n&={space}and{space}\r\nchr(38)=ampersand\r\nchr(160)=\r\nab=never\r\n"
    "x=ex\r\nCHR(8364)={space}euro\r\n";

class WordRules : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        LoadIni(kRules);
        ranger.setPrefs(&prefs);
    }
    qlRangerClass ranger;
};

TEST_F(WordRules, WebWordRule) {
    const struct {
        const char* rule;
        const char* word;
        const char* spoken;
    } cases[] = {
        {"a start entry in lower case matches capitals; the result is lower case", "WWW.Site ",
         " w w w dot site"},
        {"an ending matches the address before its blanks and one [punc] character",
         "example.org. ", "example dot org"},
        {"an ending listed in capitals matches in any case", "SHOP.COM ", "shop dot com"},
        {"only one [punc] character goes", "www.a.. ", " w w w dot a dot "},
        {"an e-mail address: an @ after the first character and a full stop after it",
         "Help@Mail.Net ", "help at mail dot net"},
        {"an @ first is no address", "@home.net ", "@home.net "},
        {"an @ without a full stop after it is no address", "me@home ", "me@home "},
        {"an ending longer than the word does not match", "org ", "org "},
        {"a word that is no address stays as it is", "Hello, ", "Hello, "},
    };
    for (const auto& c : cases) {
        auto word = U16(c.word);
        // The result is true for words that are no address too, so it does not tell whether the
        // word was changed.
        EXPECT_TRUE(ranger.applyWebRule(word));
        EXPECT_EQ(U8(word), c.spoken) << c.rule;
    }
}

TEST_F(WordRules, EachReplacementIsMadeOnceAndTheSearchGoesOnAfterIt) {
    // This replaces the fixture's rules. The value "dot." contains its own key, so a search that
    // went back into the inserted text would never end.
    LoadIni("[webstarts]\r\nwww.\r\n[webpron]\r\n.=dot.\r\n");
    ranger.setPrefs(&prefs);
    auto word = U16("www.a.b");
    ranger.applyWebRule(word);
    EXPECT_EQ(U8(word), "www dot. a dot. b");
}

TEST_F(WordRules, WebReplacementsEndAndStayBounded) {
    const struct {
        const char* rule;
        const char* ini;
        const char* word;
        const char* spoken;
    } cases[] = {
        {"a key of one blank replaces each blank once", "[webpron]\r\n{space}=under\r\n",
         "www.a b c", "www.a under b under c"},
        {"a key that starts with a blank is not found in the blank after its own value",
         "[webpron]\r\n{space}b=bee\r\n", "www.a bb", "www.a bee b"},
    };
    for (const auto& c : cases) {
        LoadIni(std::string("[webstarts]\r\nwww.\r\n") + c.ini);
        ranger.setPrefs(&prefs);
        auto word = U16(c.word);
        EXPECT_TRUE(ranger.applyWebRule(word));
        EXPECT_EQ(U8(word), c.spoken) << c.rule;
    }
    // Values that hold their keys, line after line: the word would triple with each line.
    std::string ini = "[webstarts]\r\nwww.\r\n[webpron]\r\n";
    for (int i = 0; i < 40; ++i)
        ini += "w=www\r\n";
    LoadIni(ini);
    ranger.setPrefs(&prefs);
    auto word = U16("www.example.com");
    EXPECT_TRUE(ranger.applyWebRule(word));
    // The lower bound shows that replacements were really made, the upper one that growth stops at
    // 4096 characters. The unchanged ending shows that the limit does not cut off the rest of the
    // address.
    EXPECT_GT(word.size(), 1000u);
    EXPECT_LE(word.size(), 4096u);
    EXPECT_TRUE(U8(word).ends_with(".example.com")) << U8(word).substr(word.size() - 40);
}

// Unlike the web rule, this one adds no blanks: "Xx" becomes "Xex", and the blanks around "and"
// come from {space} in the value.
TEST_F(WordRules, CharacterReplacement) {
    const struct {
        const char* rule;
        const char* word;
        const char* spoken;
    } cases[] = {
        {"the first line naming the character wins", "Tom&Jerry", "Tom and Jerry"},
        {"a one-character key keeps its case", "Xx", "Xex"},
        {"a chr key in any case names the character by its code", "5\u20ac", "5 euro"},
        {"an empty value leaves the character", "a\u00a0b", "a\u00a0b"},
        {"a longer key that is not a chr form never matches", "ab", "ab"},
    };
    for (const auto& c : cases) {
        auto word = U16(c.word);
        // True is also expected where nothing is replaced, as for "ab".
        EXPECT_TRUE(ranger.replaceChars(word));
        EXPECT_EQ(U8(word), c.spoken) << c.rule;
    }
}

TEST_F(WordRules, PageWordsKeepTheTextBeforeTheRules) {
    Page page("<p>Visit www.site.org today &amp; x</p>");
    ASSERT_TRUE(ranger.buildFromRange(page.all()));
    std::u16string laced;
    ASSERT_TRUE(ranger.getLacedText(laced, false));
    std::u16string page1, spoken1;
    // Entry 1 is the second word, after "Visit ". The page's text keeps its capitals, full stops
    // and trailing blank, while the spoken text has lost the blank.
    ranger.getOrigTextArrayEntry(1, page1);
    ranger.getSpeechTextArrayEntry(1, spoken1);
    EXPECT_EQ(U8(page1), "www.site.org ");
    EXPECT_EQ(U8(spoken1), " w w w dot site dot org");
}

}  // namespace
}  // namespace vl::htmlctrl::testing
