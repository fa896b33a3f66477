// Window-message numbers and their names, for diagnostics: the platform's constant name of each
// of the 166 messages the table knows, "UNKNOWN MESSAGE : " and the number in upper-case
// hexadecimal (no prefix, no leading zeros; a negative number as its 32-bit two's complement)
// for any other.
#pragma once

#include <cstdint>
#include <string>

namespace vl::vlhook {

std::u16string MessageNameOf(std::int32_t number);

}  // namespace vl::vlhook
