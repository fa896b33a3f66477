// The text filters, hexadecimal numbers and colour texts; pages in Greek and Chinese.
#include <gtest/gtest.h>

#include "htmlctrl/string_functions.h"
#include "htmlctrl/tests/kit.h"

namespace vl::htmlctrl::testing {
namespace {

// Checks the filters that change a text in place, the reader of hexadecimal numbers and the one
// that turns a colour text into a number. Both filters drop blanks and control characters;
// keepPrintable leaves the case alone and toLowerText lowers it, so each gets its own copy of the
// text. The tables also fix what bad input gives: -1 for a number, false for a colour. The last
// test runs both filters over the body text of fixture pages.
TEST(StringFunctions, FiltersDropBlanksAndControlsAndKeepEveryOtherCharacter) {
    const struct {
        const char* rule;
        const char* text;
        const char* printable;
        const char* lower;
    } cases[] = {
        {"blanks, tabs and line breaks go", " A b\t\r\nC ", "AbC", "abc"},
        {"Latin-1 letters and the top of the code page stay", "Ÿes ÿ Ä", "ŸesÿÄ", "ÿesÿä"},
        {"a no-break space is no blank", "a\u00a0b", "a\u00a0b", "a\u00a0b"},
        {"Greek and Cyrillic stay and lower-case", "Καλή Μέρα Привет", "ΚαλήΜέραПривет",
         "καλήμέραпривет"},
        {"Chinese, Arabic and Hebrew stay", "湖上 مرحبا שלום", "湖上مرحباשלום", "湖上مرحباשלום"},
        {"characters beyond the basic plane stay whole", "a \U0001F600", "a\U0001F600",
         "a\U0001F600"},
        {"control characters go", "\x01x\x1f", "x", "x"},
        {"an empty or all-blank text stays empty", "  \r\n ", "", ""},
    };
    for (const auto& c : cases) {
        std::u16string printable = U16(c.text), lower = U16(c.text);
        keepPrintable(printable);
        toLowerText(lower);
        EXPECT_EQ(U8(printable), c.printable) << c.rule;
        EXPECT_EQ(U8(lower), c.lower) << c.rule;
    }
}

TEST(StringFunctions, HexadecimalNumbersAndColourTexts) {
    // Empty text is 0 and no failure. Anything other than hexadecimal digits gives -1, a trailing
    // blank or a minus sign included, so the -1 for "-1" is a refusal and not a value.
    const struct {
        const char* text;
        long number;
    } numbers[] = {{"", 0},     {"0", 0},         {"ff", 255},
                   {"FF", 255}, {"1a2B", 0x1a2b}, {"g", -1},
                   {"12 ", -1}, {"-1", -1},       {"7fffffff", 0x7fffffff}};
    for (const auto& n : numbers)
        EXPECT_EQ(hexToInt(U16(n.text)), n.number) << n.text;

    // The text is red, green, blue, but the number holds red lowest: "123456" has red 12, green 34
    // and blue 56 and becomes 0x00563412. Exactly six digits are accepted.
    const struct {
        const char* text;
        bool ok;
        std::uint32_t colour;
    } colours[] = {
        {"ffff00", true, 0x0000FFFF},  // yellow: red in the low byte
        {"FFFF00", true, 0x0000FFFF},
        {"0000ff", true, 0x00FF0000},
        {"123456", true, 0x00563412},
        {"ffff0", false, 7},
        {"ffff000", false, 7},
        {"fffg00", false, 7},
        {"", false, 7},
    };
    for (const auto& c : colours) {
        // 7 is the result of no valid row, so finding it again after a refused text shows that the
        // output was left untouched.
        std::uint32_t colour = 7;
        EXPECT_EQ(colourFromText(U16(c.text), colour), c.ok) << c.text;
        EXPECT_EQ(colour, c.colour) << c.text;
    }
}

TEST(StringFunctions, PagesInGreekAndChinesePassTheTextFilters) {
    const struct {
        const char* page;
        const char* start;  // of the body text after lower-casing and filtering
    } pages[] = {{"greek.html", "οκήποςτηςγιαγιάς"}, {"chinese.html", "湖上的小船"}};
    for (const auto& p : pages) {
        Page page(FixturePage(p.page));
        auto text = *page.doc->body()->innerText();
        std::u16string lower = text, printable = text;
        toLowerText(lower);
        keepPrintable(printable);
        // With position 0, rfind tries only the very start, which makes this a prefix test; the
        // comparison is on UTF-8 bytes.
        EXPECT_EQ(U8(lower).rfind(p.start, 0), 0u) << p.page << ": " << U8(lower);
        EXPECT_GT(printable.size(), 10u) << p.page;
    }
}

}  // namespace
}  // namespace vl::htmlctrl::testing
