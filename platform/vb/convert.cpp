/*
 * Reads text into a double first and narrows it only afterwards. ParseNumber trims blanks and
 * chooses the radix or the decimal parser, both of which report bad text as nullopt;
 * NumberOrMismatch turns that into a raised error for CBool, CInt and CLng. ToWhole rounds before
 * it tests the range, so the rounded value decides whether a number fits.
 */
#include "platform/vb/convert.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/base/text.h"
#include "platform/vb/error.h"

namespace vl::vb {
namespace {

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}
bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

std::u16string_view TrimBlanks(std::u16string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// "&H..." and "&O...": the digits as a signed value of the smallest of 16 or 32 bits that holds
// them; wider values stay unsigned (and overflow any whole-number conversion).
std::optional<double> ParseRadix(std::u16string_view s) {
    // Reads s[1] before the length test, so the caller must pass at least two characters, as
    // ParseNumber does.
    const int radix = (s[1] == u'H' || s[1] == u'h') ? 16 : (s[1] == u'O' || s[1] == u'o') ? 8 : 0;
    if (radix == 0 || s.size() < 3) return std::nullopt;
    std::uint64_t value = 0;
    for (char16_t c : s.substr(2)) {
        int digit = -1;
        if (IsDigit(c))
            digit = c - u'0';
        else if (radix == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (radix == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        if (digit < 0 || digit >= radix) return std::nullopt;
        value = value * std::uint64_t(radix) + std::uint64_t(digit);
        // Tested after each digit, this keeps value within 48 bits before the next multiplication,
        // which therefore cannot wrap.
        if (value > 0xFFFFFFFFFFFFull) return double(value);  // far too wide; keep it unsigned
    }
    // The value sets the width, not the count of digits: &HFFFF and &H0000FFFF both give -1,
    // &H8000 gives -32768, and &H10000 goes on to the 32-bit case as 65536.
    if (value <= 0xFFFF) return double(std::int16_t(std::uint16_t(value)));
    if (value <= 0xFFFFFFFFull) return double(std::int32_t(std::uint32_t(value)));
    return double(value);
}

std::optional<double> ParseDecimal(std::u16string_view s) {
    std::string ascii;  // what strtod reads: sign, digits, ".", "e", exponent
    std::size_t i = 0;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) ascii += char(s[i++]);
    bool digits = false;
    for (; i < s.size(); ++i) {
        if (IsDigit(s[i])) {
            ascii += char(s[i]);
            digits = true;
        } else if (s[i] == u',' && digits) {
            // A comma needs a digit before it, but the grouping is not checked: "1,2,34" reads as
            // 1234, while ",5" is refused.
            continue;
        } else {
            break;
        }
    }
    if (i < s.size() && s[i] == u'.') {
        ascii += '.';
        for (++i; i < s.size() && IsDigit(s[i]); ++i) {
            ascii += char(s[i]);
            digits = true;
        }
    }
    // A digit on either side of the point is enough: "5." and ".5" pass, "." and "-" do not.
    if (!digits) return std::nullopt;
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E' || s[i] == u'd' || s[i] == u'D')) {
        // strtod does not know "d" as an exponent mark, so both letters become "e": "1d3" gives
        // 1000.
        ascii += 'e';
        ++i;
        if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) ascii += char(s[i++]);
        bool expDigits = false;
        for (; i < s.size() && IsDigit(s[i]); ++i) {
            ascii += char(s[i]);
            expDigits = true;
        }
        if (!expDigits) return std::nullopt;
    }
    if (i != s.size()) return std::nullopt;
    return std::strtod(ascii.c_str(), nullptr);
}

double RoundHalfEven(double v) {
    const double floor = std::floor(v);
    const double diff = v - floor;
    if (diff > 0.5) return floor + 1;
    if (diff < 0.5) return floor;
    // On an exact half the even neighbour wins: for -2.5 floor is -3, fmod gives -1, and the
    // result is -2.
    return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

template <class Int>
Int ToWhole(double value) {
    // NaN compares false with both limits, so it would pass the range test and reach a cast with
    // no defined result.
    if (std::isnan(value)) Raise(kOverflow);
    const double r = RoundHalfEven(value);
    // For 16 bits, 32767.5 rounds to 32768 and overflows, while -32768.5 rounds to -32768 and
    // fits. The limits of both types used here are exact as doubles; those of a 64-bit type would
    // not all be.
    if (r < double(std::numeric_limits<Int>::min()) || r > double(std::numeric_limits<Int>::max()))
        Raise(kOverflow);
    return Int(r);
}

double NumberOrMismatch(std::u16string_view text) {
    const auto n = ParseNumber(text);
    if (!n) Raise(kTypeMismatch);
    return *n;
}

}  // namespace

std::optional<double> ParseNumber(std::u16string_view text) {
    const auto s = TrimBlanks(text);
    if (s.empty()) return std::nullopt;
    if (s[0] == u'&') return s.size() >= 2 ? ParseRadix(s) : std::nullopt;
    const auto n = ParseDecimal(s);
    // strtod answers infinity for a text such as "1e999", which counts as not numeric.
    if (n && std::isinf(*n)) return std::nullopt;
    return n;
}

bool IsNumeric(std::u16string_view text) {
    return ParseNumber(text).has_value();
}

bool CBool(std::u16string_view text) {
    const auto s = TrimBlanks(text);
    if (text::EqualsNoCase(s, u"True")) return true;
    if (text::EqualsNoCase(s, u"False")) return false;
    // Compared without rounding, so "0.4" is True although CInt makes it 0.
    return NumberOrMismatch(text) != 0;
}

std::int16_t CInt(double value) {
    return ToWhole<std::int16_t>(value);
}
std::int32_t CLng(double value) {
    return ToWhole<std::int32_t>(value);
}
// Radix text takes the same path: "&HFFFF" arrives as -1 and fits, "&H10000" arrives as 65536 and
// overflows.
std::int16_t CInt(std::u16string_view text) {
    return CInt(NumberOrMismatch(text));
}
std::int32_t CLng(std::u16string_view text) {
    return CLng(NumberOrMismatch(text));
}

std::u16string CStr(bool value) {
    return value ? u"True" : u"False";
}
std::u16string CStr(std::int64_t value) {
    return text::U16(std::to_string(value));
}

}  // namespace vl::vb
