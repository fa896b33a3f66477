// The runtime's string functions, counted in UTF-16 code units, with its 1-based positions
// (0 means "not found"). Comparisons are binary (exact code units) unless a name says otherwise.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vl::vb {

// Trim, LTrim, RTrim: only the blank (U+0020) is removed, as the runtime does.
std::u16string Trim(std::u16string_view s);
std::u16string LTrim(std::u16string_view s);
std::u16string RTrim(std::u16string_view s);

std::u16string LCase(std::u16string_view s);
std::u16string UCase(std::u16string_view s);

// Left and Right with a negative length, and Mid with a start below 1 or a negative length,
// raise error 5 (invalid procedure call or argument). Lengths past the end are cut.
std::u16string Left(std::u16string_view s, long length);
std::u16string Right(std::u16string_view s, long length);
std::u16string Mid(std::u16string_view s, long start);
std::u16string Mid(std::u16string_view s, long start, long length);

// InStr: first position of `find` at or after `start` (1-based; error 5 below 1); an empty
// `find` gives `start` when it lies within s (or just after it), else 0.
long InStr(std::u16string_view s, std::u16string_view find);
long InStr(long start, std::u16string_view s, std::u16string_view find);
// InStrRev: last position of `find` in s.
long InStrRev(std::u16string_view s, std::u16string_view find);

// Replace: every occurrence, left to right, without overlaps; an empty `find` changes nothing.
std::u16string Replace(std::u16string_view s, std::u16string_view find,
                       std::u16string_view replacement);

// Split: the pieces between the delimiters; the empty text gives no piece at all, an empty
// delimiter the whole text as one piece.
std::vector<std::u16string> Split(std::u16string_view s, std::u16string_view delimiter);

}  // namespace vl::vb
