// Format with numeric patterns: "0" is a digit that is always shown, "#" a digit shown only when
// the number has it, "." the decimal point, "," between digit placeholders groups thousands,
// "\x" and "..." in double quotes are literal, every other character is literal too. Extra
// whole-number digits go where the first placeholder stands; the fraction is rounded half away
// from zero to the placeholders after "."; a negative number gets a leading "-". Only the first
// ";"-separated section is used.
#pragma once

#include <string>
#include <string_view>

namespace vl::vb {

std::u16string Format(double value, std::u16string_view pattern);
// A numeric text (convert.h) is formatted as its number; any other text comes back unchanged.
std::u16string Format(std::u16string_view expression, std::u16string_view pattern);

}  // namespace vl::vb
