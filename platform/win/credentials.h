// Whether the calling process acts as an administrator, the Linux counterpart of membership in
// the built-in Administrators group: its effective user is root, or its effective group or one
// of its supplementary groups is the administrators' group (Debian's "sudo"). The answer comes
// from the process's own credentials only; nothing in the machine root can grant it.
#pragma once

#include <string_view>

namespace vl::win {

inline constexpr std::string_view kAdministratorsGroup = "sudo";

// False when the credentials cannot be read.
bool IsAdministrator();

}  // namespace vl::win
