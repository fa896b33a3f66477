/*
 * Pins down how text converts to numbers, Booleans and integers, and how values turn back into
 * text. The first three tests run tables of cases and print the input text on a failure, so a
 * broken row can be found at once. Conversions that may raise run inside ErrorNumberOf, which lets
 * a row state its expected error number beside its value.
 */
#include "platform/vb/convert.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/base/text.h"
#include "platform/vb/trap.h"

namespace {

using namespace vl::vb;
using vl::text::U16;

// Hexadecimal text is expected to take its sign from the narrowest width that holds it: &HFFFF is
// -1 and &H8000 is -32768 as 16-bit values, &H10000 no longer fits and is 65536, and &HFFFFFFFF is
// -1 again at 32 bits. "1e999" lies beyond the range of a double and must give no value.
TEST(Convert, ParseNumberFollowsTheRuntimesNumericText) {
    struct Case {
        const char* text;
        // nullopt marks text that must not count as a number, which keeps it distinct from a valid
        // zero.
        std::optional<double> value;
    } cases[] = {
        {"42", 42},
        {"  -42 ", -42},
        {"+7", 7},
        {"1,000", 1000},
        {"3.25", 3.25},
        {".5", 0.5},
        {"1.", 1},
        {"1e3", 1000},
        {"2D2", 200},
        {"&H10", 16},
        {"&HFFFF", -1},
        {"&H8000", -32768},
        {"&H10000", 65536},
        {"&HFFFFFFFF", -1},
        {"&O17", 15},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"abc", std::nullopt},
        {"12abc", std::nullopt},
        {"1e", std::nullopt},
        {".", std::nullopt},
        {",1", std::nullopt},
        {"&H", std::nullopt},
        {"&HG", std::nullopt},
        {"&O8", std::nullopt},
        {"1 2", std::nullopt},
        {"True", std::nullopt},
        {"1e999", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseNumber(U16(c.text)), c.value) << c.text;
}

TEST(Convert, BooleansFromText) {
    struct Case {
        const char* text;
        int expected;  // 1 true, 0 false, -13 type mismatch
    } cases[] = {{"True", 1}, {"TRUE", 1},  {"true", 1},  {" False ", 0}, {"false", 0},
                 {"1", 1},    {"-1", 1},    {"0", 0},     {"0.0", 0},     {"2.5", 1},
                 {"", -13},   {"yes", -13}, {"Tru", -13}, {"T rue", -13}};
    for (const auto& c : cases) {
        bool value = false;
        const int error = ErrorNumberOf([&] { value = CBool(U16(c.text)); });
        // A negative entry stands for an error: -13 expects error 13, and value is not looked at.
        if (c.expected < 0) {
            EXPECT_EQ(error, -c.expected) << c.text;
        } else {
            EXPECT_EQ(error == 0 && value, c.expected == 1) << c.text;
        }
    }
}

// Ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, while 2.51 is no tie and gives 3.
// The width is checked after rounding: 32767.5 becomes 32768, which overflows 16 bits but fits in
// 32. "True" is a type mismatch here although CBool accepts it.
TEST(Convert, WholeNumbersRoundHalfToEvenAndCheckTheirWidth) {
    struct Case {
        const char* text;
        long expected;  // value when error is 0
        // The two widths have separate errors because a value such as 32768 overflows one and not
        // the other.
        int int16Error, int32Error;
    } cases[] = {
        {"12", 12, 0, 0},
        {"-12", -12, 0, 0},
        {"2.5", 2, 0, 0},
        {"3.5", 4, 0, 0},
        {"-2.5", -2, 0, 0},
        {"2.51", 3, 0, 0},
        {"32767", 32767, 0, 0},
        {"-32768", -32768, 0, 0},
        {"32768", 32768, 6, 0},
        {"32767.5", 32768, 6, 0},
        {"2147483647", 2147483647, 6, 0},
        {"2147483648", 0, 6, 6},
        {"-2147483648", -2147483648L, 6, 0},
        {"1e10", 0, 6, 6},
        {"&HFFFF", -1, 0, 0},
        {"&H10000", 65536, 6, 0},
        {"", 0, 13, 13},
        {"ten", 0, 13, 13},
        {"True", 0, 13, 13},
    };
    for (const auto& c : cases) {
        std::int16_t i16 = 0;
        std::int32_t i32 = 0;
        EXPECT_EQ(ErrorNumberOf([&] { i16 = CInt(U16(c.text)); }), c.int16Error) << c.text;
        EXPECT_EQ(ErrorNumberOf([&] { i32 = CLng(U16(c.text)); }), c.int32Error) << c.text;
        // After an error the variable still holds its initial zero, so the value is compared only
        // where the conversion is expected to succeed.
        if (c.int16Error == 0) {
            EXPECT_EQ(i16, c.expected) << c.text;
        }
        if (c.int32Error == 0) {
            EXPECT_EQ(i32, c.expected) << c.text;
        }
    }
}

TEST(Convert, TextOfValues) {
    EXPECT_EQ(CStr(true), u"True");
    EXPECT_EQ(CStr(false), u"False");
    // The cast fixes the argument type, so the integer conversion is tested and not the Boolean
    // one.
    EXPECT_EQ(CStr(std::int64_t(-2147483648LL)), u"-2147483648");
    EXPECT_EQ(CStr(std::int64_t(0)), u"0");
}

}  // namespace
