/*
 * Decides whether one dotted version is newer than another. IsNewerVersion has ParseVersion turn
 * both texts into lists of numbers, evens out their lengths and compares them.
 */
#include "setup/UpdateFetch/VersionCompare.h"

#include <algorithm>
#include <limits>

namespace vl::updatefetch {

std::optional<std::vector<unsigned long>> ParseVersion(std::u16string_view text) {
    while (!text.empty() && (text.front() == u' ' || text.front() == u'\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == u' ' || text.back() == u'\t'))
        text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    std::vector<unsigned long> parts;
    std::size_t start = 0;
    for (;;) {
        // Without a further dot the part ends with the text. For "6." the second part starts at 2,
        // where the text ends, and so is empty.
        const std::size_t dot = std::min(text.find(u'.', start), text.size());
        if (dot == start) return std::nullopt;  // an empty part: "6..1", ".6", "6."
        unsigned long value = 0;
        for (std::size_t i = start; i < dot; ++i) {
            const char16_t c = text[i];
            if (c < u'0' || c > u'9') return std::nullopt;
            // Up to this bound, value * 10 + 9 still fits, so the next line cannot overflow
            // whatever the digit.
            if (value > (std::numeric_limits<unsigned long>::max() - 9) / 10) return std::nullopt;
            value = value * 10 + (c - u'0');
        }
        parts.push_back(value);
        if (dot == text.size()) return parts;
        start = dot + 1;
    }
}

bool IsNewerVersion(std::u16string_view installed, std::u16string_view newest) {
    auto have = ParseVersion(installed);
    auto offered = ParseVersion(newest);
    if (!have || !offered) return false;
    const std::size_t length = std::max(have->size(), offered->size());
    // Vectors compare part by part, and a longer one wins over its own beginning: unpadded,
    // {6,0,0} would count as newer than {6,0}.
    have->resize(length, 0);
    offered->resize(length, 0);
    return *offered > *have;
}

}  // namespace vl::updatefetch
