#include "speech/qlSpeechControl/SpeechText.h"

#include <gtest/gtest.h>

namespace {

using namespace vl::speech;

TEST(JoinWord, OneBlankBesideEachTextThatIsThere) {
    EXPECT_EQ(JoinWord(u"Chapter", u"2", u""), u"Chapter 2");
    EXPECT_EQ(JoinWord(u"", u"word", u""), u"word");
    EXPECT_EQ(JoinWord(u"", u"word", u"(sic)"), u"word (sic)");
    EXPECT_EQ(JoinWord(u"a", u"", u"b"), u"a  b");
}

TEST(SubstitutionTable, CharactersAndMinusSigns) {
    SubstitutionTable table;
    table.Load({u"&", u" and ", u"%pc", u" percent", u"%", u" per cent", u"", u"never", u"@"});
    const struct {
        const char* text;
        const char* spoken;
    } cases[] = {
        {"-5", " minus 5"},
        {"a-b", "a-b"},
        {"5-", "5-"},
        {"--5", "- minus 5"},
        {"R&D", "R and D"},
        {"50%", "50 per cent"},  // a key acts by its first character; the later
                                 // key wins
        {"a@b", "a@b"},          // a key without a value is no pair
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(table.Apply(c.text), c.spoken) << c.text;

    SubstitutionTable minus;
    minus.Load({u"-", u" dash "});
    EXPECT_EQ(minus.Apply("-5"), " dash 5");  // the file's entry comes first
    EXPECT_EQ(SubstitutionTable().Apply("x-1"), "x minus 1");
}

}  // namespace
