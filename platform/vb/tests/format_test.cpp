/*
 * Runs Format over a table of number texts and patterns and compares the resulting text.
 */
#include "platform/vb/format.h"

#include <gtest/gtest.h>

#include "platform/base/text.h"

namespace {

using vl::text::U16;
using vl::vb::Format;

TEST(Format, NumericTextWithDigitPlaceholders) {
    // A "0" always yields a digit, while a "#" with no digit to show yields nothing and literals
    // stay: "5" fills only the last place of "(###) ###-####", giving "() -5". Both 4.5 and 2.125
    // are exact in binary, so 5 and 2.13 show true ties going up, where rounding to even would
    // give 4 and 2.12.
    struct Case {
        const char *expression, *pattern, *expected;
    } cases[] = {
        {"42", "000000", "000042"},
        {"  42 ", "000000", "000042"},
        {"000042", "000000", "000042"},
        {"1234567", "000000", "1234567"},  // extra digits are kept
        {"-42", "000000", "-000042"},
        {"4.5", "000000", "000005"},  // half away from zero
        {"0", "000000", "000000"},
        {"0", "#", ""},
        {"0.5", "#.##", ".5"},
        {"3.14159", "0.00", "3.14"},
        {"2.125", "0.0#", "2.13"},
        {"2.1", "0.0#", "2.1"},
        {"1234567", "#,##0", "1,234,567"},
        {"5", "(###) ###-####", "() -5"},
        {"5551234567", "(###) ###-####", "(555) 123-4567"},
        {"7", "\"No. \"0", "No. 7"},
        {"&H10", "000", "016"},
        {"abc", "000000", "abc"},  // not a number: unchanged
        {"", "000000", ""},
        {"42x", "000000", "42x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(U16(c.expression), U16(c.pattern)), U16(c.expected))
            << c.expression << " / " << c.pattern;
}

}  // namespace
