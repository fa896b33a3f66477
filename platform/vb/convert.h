// Conversions of text to numbers and Booleans with the runtime's rules, and back to text.
//
// A numeric text is: optional blanks, an optional sign, decimal digits (with "," allowed as a
// thousands separator after the first digit), an optional "." and fraction, an optional exponent
// ("e" or "d", optional sign, digits), optional blanks; or "&H" hexadecimal / "&O" octal digits,
// which read as a signed 16-bit value when they fit in 16 bits, else as a signed 32-bit value.
// Whole-number conversions round half to even (2.5 gives 2, 3.5 gives 4).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vl::vb {

// The value of a numeric text; nullopt when the text is not numeric (the empty text included).
std::optional<double> ParseNumber(std::u16string_view text);
bool IsNumeric(std::u16string_view text);

// CBool: "True" or "False" in any letter case (blanks around allowed), or a numeric text (zero
// is False). Anything else raises error 13 (type mismatch).
bool CBool(std::u16string_view text);
// CInt and CLng: a numeric text rounded to a whole number; error 13 when the text is not
// numeric, error 6 (overflow) when the number does not fit.
std::int16_t CInt(std::u16string_view text);
std::int32_t CLng(std::u16string_view text);
std::int16_t CInt(double value);
std::int32_t CLng(double value);

// CStr: "True"/"False", and numbers in plain decimal with a leading "-" when negative.
std::u16string CStr(bool value);
std::u16string CStr(std::int64_t value);

}  // namespace vl::vb
