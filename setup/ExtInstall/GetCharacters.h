// The digits of a text, or everything else in it: "6.0.12" gives "6012" or "..".
#pragma once

#include <string>
#include <string_view>

namespace vl::extinstall {

// Every run of decimal digits of `text` (digits true) or every run of other characters (digits
// false), joined in order.
std::u16string fnGetCharacters(std::u16string_view text, bool digits);

}  // namespace vl::extinstall
