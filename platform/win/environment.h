// The process's environment as the platform's programs read it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vl::win {

// The variable's value (UTF-8 on Linux, UTF-16 here); names match without regard to letter case
// when no variable has the exact name, as the platform's names do. nullopt when it is not set.
std::optional<std::u16string> GetEnvironmentVariable(std::u16string_view name);

// ExpandEnvironmentStrings: every "%NAME%" whose variable is set becomes its value. A name that is
// not set keeps its percent signs, and its closing one may open the next reference ("%X%Y%" with
// only Y set gives "%X" followed by Y's value); a "%" without a partner stays as it is.
std::u16string ExpandEnvironmentStrings(std::u16string_view text);

}  // namespace vl::win
