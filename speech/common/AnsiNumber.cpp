/*
 * Reads a leading number in one pass: blanks, one sign, digits, then a clamp. The sum is held in
 * 64 bits, so a value outside the 32-bit range is still exact enough to be recognised before it is
 * narrowed.
 */
#include "speech/common/AnsiNumber.h"

#include <limits>

namespace vl::speech {

namespace {
bool IsBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
}  // namespace

std::int32_t AnsiToLong(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // The cap, 2147483648, is above kMax, yet negated it is exactly kMin.
        if (value > kMax + 1) value = kMax + 1;  // past every limit; keeps the sum from growing
    }
    if (negative) value = -value;
    if (value > kMax) return std::int32_t(kMax);
    if (value < kMin) return std::int32_t(kMin);
    return std::int32_t(value);
}

}  // namespace vl::speech
