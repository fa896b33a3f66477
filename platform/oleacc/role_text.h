// The texts of roles and states, from a fixed English table: what the platform's GetRoleText and
// GetStateText answer on an English system, which the system's comparisons are written against.
#pragma once

#include <cstdint>
#include <string>

namespace vl::oleacc {

// "push button" for ROLE_SYSTEM_PUSHBUTTON; "unknown object" for a number that is no role.
std::u16string GetRoleText(std::uint32_t role);
// The text of one state bit ("read only" for STATE_SYSTEM_READONLY; "normal" for 0). For a value
// with several bits the texts of each, lowest bit first, joined by ", " (so that a caller that
// looks for one word in the state text of a whole state finds it); unknown bits are left out.
std::u16string GetStateText(std::uint32_t state);

}  // namespace vl::oleacc
