// Numbers in the speech service's data files are read the way the C runtime's atoi and atol read
// them on the platform, where both are 32-bit.
#pragma once

#include <cstdint>
#include <string_view>

namespace vl::speech {

// Leading blanks skipped, an optional sign, then decimal digits up to the first other character;
// 0 when there are none. Values beyond the 32-bit range stop at its ends, as the runtime's do.
std::int32_t AnsiToLong(std::string_view text);

}  // namespace vl::speech
