// Whether the update server's version is newer than the installed one.
//
// Versions are dotted numbers ("6", "6.0.10"), compared part by part as numbers, a missing part
// counting as 0 (so "6.0" equals "6.0.0"). A text that is not such a version (empty, "X", the
// line of an HTML page) is no version: a check with one on either side finds nothing newer, so
// that a failed or garbled download never shows the dialog.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace vl::updatefetch {

// The parts of a dotted version; nullopt when `text` is not one (blanks around it are allowed).
std::optional<std::vector<unsigned long>> ParseVersion(std::u16string_view text);

bool IsNewerVersion(std::u16string_view installed, std::u16string_view newest);

}  // namespace vl::updatefetch
