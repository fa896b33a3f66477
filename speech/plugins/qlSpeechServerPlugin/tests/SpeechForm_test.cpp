/*
 * Checks how words, voice, speed and site become the text of a speech request's form. Words are
 * escaped one by one before they are joined, so separators and bookmark tags stay raw.
 */
#include <gtest/gtest.h>

#include "speech/plugins/qlSpeechServerPlugin/SpeechForm.h"

namespace {

using namespace vl::speech;

TEST(SpeechForm, EscapeParameterLeavesOnlyWhatAFormReadsAsItself) {
    struct Case {
        const char* why;
        std::string utf8;
        std::string escaped;
    };
    // Every byte outside the unreserved set becomes % and two upper-case hex digits: the euro sign
    // U+20AC is the bytes E2 82 AC, so it gives three groups.
    const std::vector<Case> cases = {
        {"blanks, ampersand and question mark", "Tom & Jerry?", "Tom%20%26%20Jerry%3F"},
        {"a plus would read as a blank", "C++", "C%2B%2B"},
        {"the equals sign would end a name", "a=b", "a%3Db"},
        {"letters, digits and the unreserved marks stay", "Az09*-._", "Az09*-._"},
        {"the characters a form must escape", "\"#%/<>[\\]^`{|}~",
         "%22%23%25%2F%3C%3E%5B%5C%5D%5E%60%7B%7C%7D%7E"},
        {"an accented letter is its UTF-8 bytes", "caf\u00e9", "caf%C3%A9"},
        {"a euro sign", "\u20ac", "%E2%82%AC"},
        {"Cyrillic, which no ANSI code page of the West holds", "\u041f\u0440\u0438",
         "%D0%9F%D1%80%D0%B8"},
        {"a character outside the first plane", "\U0001F600", "%F0%9F%98%80"},
        {"line breaks and tabs", "a\r\n\tb", "a%0D%0A%09b"},
        {"nothing", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(escapeParameter(c.utf8), c.escaped) << c.why;
}

TEST(SpeechForm, WordsGoWithTheirBookmarksOrJoinedByPlus) {
    const std::vector<std::string> words = {"Hello ", "C++", "world."};
    // The session number is padded with zeros to at least three digits (7 gives 007, 1234 stays);
    // the word index counts from 0, unpadded.
    EXPECT_EQ(BuildSpeechText(words, 7, true),
              "<bookmark mark=\"007:0\"/>Hello%20<bookmark mark=\"007:1\"/>C%2B%2B"
              "<bookmark mark=\"007:2\"/>world.");
    // The joining plus is raw, while those of C++ are %2B, which keeps separators apart from text.
    EXPECT_EQ(BuildSpeechText(words, 7, false), "Hello%20+C%2B%2B+world.");
    EXPECT_EQ(BuildSpeechText({"a"}, 1234, true), "<bookmark mark=\"1234:0\"/>a");
    EXPECT_EQ(BuildSpeechText({}, 1, true), "");
}

TEST(SpeechForm, TheFormLeavesAnEmptySiteOutAndSendsASpeedOfAtLeastOne) {
    // The site comes in already escaped; escaping it again would turn %20 into %2520.
    EXPECT_EQ(BuildSpeechForm("Kate", SpeedText(70), "site%207", "w"),
              "voiceName=Kate&speedValue=70&VL=site%207&text=w");
    EXPECT_EQ(BuildSpeechForm("Kate", SpeedText(0), "", "w"),
              "voiceName=Kate&speedValue=50&text=w");
    // Zero and negative speeds give 50, while 1 passes unchanged.
    EXPECT_EQ(SpeedText(-3), "50");
    EXPECT_EQ(SpeedText(1), "1");
}

}  // namespace
