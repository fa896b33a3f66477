#include "speech/qlSpeechControl/SpeechText.h"

#include <gtest/gtest.h>

#include "platform/base/text.h"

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
        const char16_t* text;
        const char16_t* spoken;
    } cases[] = {
        {u"-5", u" minus 5"},
        {u"a-b", u"a-b"},
        {u"5-", u"5-"},
        {u"--5", u"- minus 5"},
        {u"R&D", u"R and D"},
        {u"50%", u"50 per cent"},  // a key acts by its first character; the later
                                   // key wins
        {u"a@b", u"a@b"},          // a key without a value is no pair
        {u"", u""},
        // Text outside the ANSI code page is kept as it is.
        {u"\u0413\u0440\u0435\u043a-5", u"\u0413\u0440\u0435\u043a minus 5"},
        {u"na\u00efve \U0001F600 \u6771&\u4eac", u"na\u00efve \U0001F600 \u6771 and \u4eac"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(table.Apply(c.text), c.spoken) << vl::text::ToUtf8(c.text);

    SubstitutionTable minus;
    minus.Load({u"-", u" dash "});
    EXPECT_EQ(minus.Apply(u"-5"), u" dash 5");  // the file's entry comes first
    EXPECT_EQ(SubstitutionTable().Apply(u"x-1"), u"x minus 1");
}

}  // namespace
