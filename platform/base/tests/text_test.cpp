/*
 * Checks the conversions between UTF-8, UTF-16 and Windows-1252 and the case mappings. Round trips
 * are paired with expected bytes or characters written out by hand, so a mistake that both
 * directions share still shows.
 */
#include "platform/base/text.h"

#include <gtest/gtest.h>

namespace {

using namespace vl::text;

TEST(Text, Utf8RoundTripsEveryPlane) {
    // These take one, two, three, four and one byte in UTF-8, and the fourth is a surrogate pair
    // in UTF-16, so each length of the encoder is used.
    const std::u16string s = u"a\u00e9\u20ac\U0001F600z";
    EXPECT_EQ(ToUtf8(s), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z");
    EXPECT_EQ(FromUtf8(ToUtf8(s)), s);
}

// One U+FFFD for each maximal subpart of a malformed sequence, the same whether the bytes are
// read into UTF-16, checked or made well-formed: the three share one reader.
TEST(Text, MalformedUtf8BecomesOneReplacementCharacterPerMaximalSubpart) {
    const struct {
        const char* why;
        std::string_view bytes;
        std::u16string_view read;
    } kCases[] = {
        {"a byte that starts nothing", "a\xFFz", u"a\uFFFDz"},
        {"a sequence cut short at the end", "a\xC3", u"a\uFFFD"},
        {"a four-byte sequence cut short is one subpart", "\xF0\x9F\x98", u"\uFFFD"},
        {"a lead without its continuation, then ASCII", "\xE2\x82z", u"\uFFFDz"},
        {"an overlong two-byte form: C0 starts nothing", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"an overlong three-byte form: E0 cannot take 80", "\xE0\x80", u"\uFFFD\uFFFD"},
        {"an encoded surrogate: ED cannot take A0", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"past U+10FFFF: F4 cannot take 90", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"a stray continuation byte", "\x80\xC3\xA9", u"\uFFFD\u00E9"},
        {"the highest and lowest of each length", "\xC2\x80\xEF\xBF\xBF\xF4\x8F\xBF\xBF",
         u"\u0080\uFFFF\U0010FFFF"},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(FromUtf8(c.bytes), c.read) << c.why;
        EXPECT_EQ(WellFormedUtf8(c.bytes), ToUtf8(c.read)) << c.why;
        // A row counts as well-formed when its expected text holds no U+FFFD, so input that
        // validly encodes U+FFFD itself (EF BF BD) would not fit this table.
        EXPECT_EQ(IsWellFormedUtf8(c.bytes), c.read.find(u'\uFFFD') == std::u16string_view::npos)
            << c.why;
    }
    EXPECT_EQ(ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(Text, AnsiIsWindows1252) {
    // Every byte maps to one character and back again, the five undefined bytes included.
    std::string all;
    // The counter is an int because an unsigned char could never reach 256 and the loop would not
    // end.
    for (int b = 1; b < 256; ++b)
        all += char(b);
    EXPECT_EQ(ToAnsi(FromAnsi(all)), all);
    // 0x80 and 0x9F are the two ends of the range that needs a table; 0xE9 lies past it and keeps
    // its value.
    EXPECT_EQ(FromAnsi("\x80\x9F\xE9"), u"\u20AC\u0178\u00E9");
    EXPECT_EQ(FromAnsi("\x81"), u"\u0081");
}

TEST(Text, CharactersWithoutAnAnsiFormBecomeQuestionMarks) {
    bool defaulted = false;
    // The last character is two UTF-16 units but one code point, so it gives a single question
    // mark.
    EXPECT_EQ(ToAnsi(u"caf\u00e9 \u0101 \u4e2d \U0001F600", &defaulted), "caf\xE9 ? ? ?");
    EXPECT_TRUE(defaulted);
    // The flag is still true from the call above, so this also shows that a conversion without
    // losses sets it to false.
    EXPECT_EQ(ToAnsi(u"plain", &defaulted), "plain");
    EXPECT_FALSE(defaulted);
    EXPECT_EQ(Utf8ToAnsi("\xE2\x82\xAC"), "\x80");
    EXPECT_EQ(AnsiToUtf8("\x80"), "\xE2\x82\xAC");
}

TEST(Text, AnsiCasing) {
    // 0xD7 is the multiplication sign and has no case. 0x9F lowers to 0xFF, a pair that does not
    // lie 32 apart.
    EXPECT_EQ(AnsiLower("ABC\xC9\xD7\x8A\x9F"), "abc\xE9\xD7\x9A\xFF");
    EXPECT_EQ(AnsiUpper("abc\xE9\xF7\x9A\xFF\xDF"), "ABC\xC9\xF7\x8A\x9F\xDF");
    EXPECT_TRUE(EqualsNoCaseAnsi("Settings.INI", "settings.ini"));
}

TEST(Text, WideCasing) {
    // The letters take different branches: both parities of Latin Extended-A, the pair 0x178 and
    // 0xFF, Greek, and both Cyrillic offsets.
    EXPECT_EQ(Lower(u"\u0100\u0139\u0178\u0391\u0410\u0401"),
              u"\u0101\u013A\u00FF\u03B1\u0430\u0451");
    EXPECT_EQ(Upper(u"\u0101\u013A\u00FF\u03B1\u0430\u0451"),
              u"\u0100\u0139\u0178\u0391\u0410\u0401");
    EXPECT_TRUE(EqualsNoCase(u"Sites.ini", u"SITES.INI"));
    EXPECT_FALSE(EqualsNoCase(u"Sites.ini", u"Sites.in"));
}

}  // namespace
