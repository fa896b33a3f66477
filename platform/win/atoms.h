// Global atoms: names kept in one table, each with a 16-bit number, as the hot keys use them for
// their identifiers.
//
//   - A string atom's number is from 0xC000 to 0xFFFF. Names compare without regard to letter
//     case; the name is kept as first added. Each GlobalAddAtom of a name counts one reference
//     and each GlobalDeleteAtom takes one away; the atom goes when none is left.
//   - Reuse of numbers: new atoms take the numbers in increasing order, and after 0xFFFF the
//     count starts again at 0xC000, passing over numbers still in use. So a deleted atom's number
//     is given to another name only after every other number has been handed out since, and a
//     stale number held by a caller does not soon name something else.
//   - "#" followed by a decimal number from 1 to 0xBFFF is an integer atom: its number is that
//     number, it is not kept in the table and deleting it does nothing.
//   - The table belongs to the process: the modelled programs of the desktop share it with the
//     system, other processes of the machine have tables of their own.
// Failures answer 0 and set the last error (last_error.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vl::win {

using ATOM = std::uint16_t;

constexpr ATOM kFirstStringAtom = 0xC000;
constexpr std::size_t kMaxAtomName = 255;

// The atom of `name`, added or with one more reference. 0 for an empty name or one longer than
// 255 characters (ERROR_INVALID_PARAMETER), an integer atom out of range (ERROR_INVALID_PARAMETER)
// or a full table (ERROR_NOT_ENOUGH_MEMORY).
ATOM GlobalAddAtom(std::u16string_view name);
// The atom of `name` without adding a reference; 0 when there is none (ERROR_FILE_NOT_FOUND).
ATOM GlobalFindAtom(std::u16string_view name);
// Takes one reference away. Answers 0 on success and `atom` itself when it is not an atom
// (ERROR_INVALID_HANDLE), as the platform does.
ATOM GlobalDeleteAtom(ATOM atom);
// The atom's name ("#" and the number for an integer atom); nullopt for a number that is not an
// atom (ERROR_INVALID_HANDLE).
std::optional<std::u16string> GlobalGetAtomName(ATOM atom);

}  // namespace vl::win
