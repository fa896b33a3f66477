/*
 * Runs a table of texts through the parser and prints the text of a case that fails.
 */
#include "speech/common/AnsiNumber.h"

#include <gtest/gtest.h>

namespace {

TEST(AnsiToLong, ReadsLikeTheRuntime) {
    // The lowest value is spelled -2147483647 - 1 because 2147483648 does not fit an int literal.
    struct Case {
        const char* text;
        std::int32_t value;
    } cases[] = {
        {"12", 12},
        {"  \t42", 42},
        {"-7", -7},
        {"+5", 5},
        {"5x", 5},
        {"x5", 0},
        {"", 0},
        {" - 3", 0},
        {"007", 7},
        {"12,3", 12},
        {"2147483647", 2147483647},
        {"2147483648", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"-99999999999999999999999", -2147483647 - 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vl::speech::AnsiToLong(c.text), c.value) << c.text;
}

}  // namespace
