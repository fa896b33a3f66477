/*
 * Implements the runtime's string functions on UTF-16 views, returning new strings instead of
 * changing their input. Positions are 1-based outside and 0-based inside, so the searches add one
 * to a hit and Mid subtracts one from its start. Functions that take a length or a start check it
 * through RequireArgument before converting it to size_t, where a negative number would become a
 * huge one.
 */
#include "platform/vb/strings.h"

#include <algorithm>

#include "platform/base/text.h"
#include "platform/vb/error.h"

namespace vl::vb {
namespace {

void RequireArgument(bool ok) {
    if (!ok) Raise(kInvalidProcedureCall);
}

}  // namespace

std::u16string LTrim(std::u16string_view s) {
    const auto b = s.find_first_not_of(u' ');
    // No hit means that the text is empty or all blanks; passing npos on to substr would throw.
    return b == std::u16string_view::npos ? std::u16string() : std::u16string(s.substr(b));
}

std::u16string RTrim(std::u16string_view s) {
    const auto e = s.find_last_not_of(u' ');
    return e == std::u16string_view::npos ? std::u16string() : std::u16string(s.substr(0, e + 1));
}

std::u16string Trim(std::u16string_view s) {
    return LTrim(RTrim(s));
}

std::u16string LCase(std::u16string_view s) {
    return text::Lower(s);
}
std::u16string UCase(std::u16string_view s) {
    return text::Upper(s);
}

std::u16string Left(std::u16string_view s, long length) {
    RequireArgument(length >= 0);
    return std::u16string(s.substr(0, std::size_t(length)));
}

std::u16string Right(std::u16string_view s, long length) {
    RequireArgument(length >= 0);
    // Capping at the text's size keeps the subtraction below from wrapping around when the length
    // is larger.
    const std::size_t n = std::min(s.size(), std::size_t(length));
    return std::u16string(s.substr(s.size() - n));
}

std::u16string Mid(std::u16string_view s, long start) {
    RequireArgument(start >= 1);
    // A start past the end gives the empty text. Without this test, substr would throw
    // std::out_of_range once start - 1 exceeds the size.
    if (std::size_t(start) > s.size()) return {};
    return std::u16string(s.substr(std::size_t(start) - 1));
}

std::u16string Mid(std::u16string_view s, long start, long length) {
    RequireArgument(start >= 1 && length >= 0);
    if (std::size_t(start) > s.size()) return {};
    return std::u16string(s.substr(std::size_t(start) - 1, std::size_t(length)));
}

long InStr(std::u16string_view s, std::u16string_view find) {
    return InStr(1, s, find);
}

long InStr(long start, std::u16string_view s, std::u16string_view find) {
    RequireArgument(start >= 1);
    // One position past the end is still accepted, so an empty find can match there: InStr(4,
    // "abc", "") gives 4, whereas a start of 5 gives 0.
    if (std::size_t(start) > s.size() + 1) return 0;
    if (find.empty()) return start;
    const auto at = s.find(find, std::size_t(start) - 1);
    return at == std::u16string_view::npos ? 0 : long(at) + 1;
}

long InStrRev(std::u16string_view s, std::u16string_view find) {
    if (find.empty()) return long(s.size());
    const auto at = s.rfind(find);
    return at == std::u16string_view::npos ? 0 : long(at) + 1;
}

std::u16string Replace(std::u16string_view s, std::u16string_view find,
                       std::u16string_view replacement) {
    // An empty find would match again at the same place without moving from, and the loop would
    // never end.
    if (find.empty()) return std::u16string(s);
    std::u16string out;
    std::size_t from = 0;
    for (auto at = s.find(find); at != std::u16string_view::npos; at = s.find(find, from)) {
        out.append(s.substr(from, at - from));
        out.append(replacement);
        // Searching resumes in the source behind the match, so inserted text is not searched
        // again. Replacing "aa" by "b" in "aaa" gives "ba".
        from = at + find.size();
    }
    out.append(s.substr(from));
    return out;
}

std::vector<std::u16string> Split(std::u16string_view s, std::u16string_view delimiter) {
    std::vector<std::u16string> pieces;
    if (s.empty()) return pieces;
    // As in Replace, an empty delimiter would keep the loop from advancing.
    if (delimiter.empty()) return {std::u16string(s)};
    std::size_t from = 0;
    for (auto at = s.find(delimiter); at != std::u16string_view::npos;
         at = s.find(delimiter, from)) {
        pieces.emplace_back(s.substr(from, at - from));
        from = at + delimiter.size();
    }
    // The rest after the last delimiter is a piece even when it is empty: "a,," split at "," gives
    // "a" and two empty pieces.
    pieces.emplace_back(s.substr(from));
    return pieces;
}

}  // namespace vl::vb
