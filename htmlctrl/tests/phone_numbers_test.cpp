// Phone numbers and long digit runs read digit by digit.
#include <gtest/gtest.h>

#include "htmlctrl/qlPhoneNumParseClass.h"
#include "htmlctrl/tests/kit.h"

namespace vl::htmlctrl::testing {
namespace {

using Texts = std::vector<std::string>;

// Fixture that runs a list of words through the number parser under the settings a test has just
// loaded.
class PhoneNumbers : public ControlTest {
protected:
    // Converts the words to UTF-16, lets parseArray rewrite that list in place, and converts the
    // result back. The whole list is returned, so a test also sees whether entries were added or
    // lost.
    Texts Parse(const Texts& words) {
        std::vector<std::u16string> list;
        for (const auto& w : words)
            list.push_back(U16(w));
        qlPhoneNumParse().parseArray(list);
        Texts out;
        for (const auto& w : list)
            out.push_back(U8(w));
        return out;
    }
};

TEST_F(PhoneNumbers, TemplatesAndDigitRunsTable) {
    // A template line is a placeholder character, a comma and a pattern. In "n,nnn-nnnn" the n
    // stands for a digit, so "555-1234 " becomes "5 5 5 - 1 2 3 4 ". Where the settings name no
    // threshold, a run of five digits is split by its length alone and a run of four is not.
    const struct {
        const char* rule;
        const char* ini;
        // An empty word is a placeholder in the list and must come out empty at the same index.
        Texts words, spoken;
    } cases[] = {
        {"a digit run of the threshold, its full stop kept aside",
         "[phonenumtemplates]\r\n#,##\r\n[phonenumpunc]\r\n.\r\n",
         {"12345. "},
         {"1 2 3 4 5 ."}},
        {"four digits under the threshold need a template that matches them",
         "[phonenumtemplates]\r\n#,##\r\n",
         {"1234 "},
         {"1234 "}},
        {"four digits and a matching template",
         "[phonenumtemplates]\r\n#,##\r\n#,####\r\n",
         {"1234 "},
         {"1 2 3 4 "}},
        {"a letter placeholder; the hyphen gets a blank too",
         "[phonenumtemplates]\r\nn,nnn-nnnn\r\n",
         {"555-1234 "},
         {"5 5 5 - 1 2 3 4 "}},
        {"two tokens match two spoken words; placeholders keep their places",
         "[phonenumtemplates]\r\n#,(###) ###-####\r\n[phonenumpunc]\r\n(\r\n)\r\n",
         {"(555) ", "", "123-4567 ", "next"},
         {"(5 5 5 )", "", "1 2 3 - 4 5 6 7 ", "next"}},
        {"letters stay joined; other characters get a blank",
         "[phonenumtemplates]\r\n#,ext##\r\n",
         {"ext42"},
         {"ext4 2 "}},
        {"a word of one character keeps its punctuation",
         "[phonenumtemplates]\r\n#,#\r\n[phonenumpunc]\r\n.\r\n[phonenums]\r\nthreshold=9\r\n",
         {"."},
         {"."}},
        {"a first token without a placeholder matches a word without digits",
         "[phonenumtemplates]\r\n#,tel: ###\r\n",
         {"tel: ", "555 "},
         {"tel: ", "5 5 5 "}},
        {"lines that are no template are skipped",
         "[phonenumtemplates]\r\n,###\r\n#-###\r\n#\r\n",
         {"123 "},
         {"123 "}},
        {"digits of any script are digits",
         "[phonenums]\r\nthreshold=5\r\n[phonenumtemplates]\r\n#,#\r\n",
         {"\u0660\u0661\u0662\u0663\u0664 ", "\uff10\uff11\uff12\uff13\uff14 "},
         {"\u0660 \u0661 \u0662 \u0663 \u0664 ", "\uff10 \uff11 \uff12 \uff13 \uff14 "}},
        {"no templates: nothing is rewritten",
         "[phonenums]\r\nthreshold=3\r\n",
         {"12345 "},
         {"12345 "}},
    };
    for (const auto& c : cases) {
        LoadIni(c.ini);
        EXPECT_EQ(Parse(c.words), c.spoken) << c.rule;
    }
}

TEST_F(PhoneNumbers, AThousandTemplatesAndFourHundredPlaceholders) {
    std::string ini = "[phonenums]\r\nthreshold=0\r\n[phonenumtemplates]\r\n";
    // These 999 patterns run from "9100-####" to "91098-####". All begin with a 9, so none fits
    // 555-1234, and the number is split only if the last template is reached.
    for (int i = 0; i < 999; ++i)
        ini += "#,9" + std::to_string(100 + i) + "-####\r\n";
    ini += "#,###-####\r\n";  // the thousandth
    LoadIni(ini);
    ASSERT_EQ(qlPhoneNumParse().templates().size(), 1000u);
    EXPECT_EQ(Parse({"555-1234 "}), Texts{"5 5 5 - 1 2 3 4 "});

    Texts words{"first "};
    // The first word stays at index 0 and indexes 1 to 400 are filled with empty strings, so the
    // number pushed next lands at index 401.
    words.resize(401);  // 400 placeholders after a word joined from 401 units
    words.push_back("555-1234");
    const auto spoken = Parse(words);
    // The size is asserted first because the checks below index up to 401.
    ASSERT_EQ(spoken.size(), 402u);
    EXPECT_EQ(spoken[0], "first ");
    EXPECT_EQ(spoken[400], "");
    EXPECT_EQ(spoken[401], "5 5 5 - 1 2 3 4 ") << "the number keeps its index";
}

TEST_F(PhoneNumbers, ALeadingPlaceholderAndTraces) {
    LoadIni("[phonenumtemplates]\r\n#,###\r\n");
    // Here the list opens with placeholders that have no word before them; they and the trailing
    // one must stay where they are.
    EXPECT_EQ(Parse({"", "", "123", ""}), (Texts{"", "", "1 2 3 ", ""}));
    EXPECT_TRUE(traced.has("qlPhoneNumParseClass::parseArray  - enter"));
    EXPECT_TRUE(traced.has("Adding space - blank"));
    EXPECT_TRUE(traced.has("Adding space - not blank"));
    EXPECT_TRUE(traced.has("Adding word: 123"));
}

}  // namespace
}  // namespace vl::htmlctrl::testing
