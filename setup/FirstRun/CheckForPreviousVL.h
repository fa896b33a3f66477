// Which earlier major version of the program is installed under Program Files.
#pragma once

#include <string>

namespace vl::firstrun {

// "VL3" (3.0), else "VL31" (3.1), else "VL4" (4.0), else empty; every one is tested before the
// answer is chosen. Any error gives the empty string.
std::u16string FindPreviousVersion();

}  // namespace vl::firstrun
