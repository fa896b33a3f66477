// Tag soup for the page model's tests and benchmarks: tags of blocks, lists, table parts, forms,
// formatting and the head in a jumble, some of them closed, words between them; the same page
// every time.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>

namespace vl::html::testing {

// About `bytes` of it, `closedPercent` of a hundred tags end tags.
inline std::string TagSoup(std::size_t bytes, std::uint32_t closedPercent) {
    constexpr const char* kTags[] = {"div",     "p",    "b",  "i",    "ul",   "li",  "tbody",
                                     "tr",      "td",   "h1", "form", "span", "a",   "em",
                                     "caption", "head", "dd", "ruby", "html", "desc"};
    std::uint32_t state = 2463534242u;
    const auto next = [&] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    std::string html;
    html.reserve(bytes + 32);
    while (html.size() < bytes) {
        const std::uint32_t r = next();
        html += (r >> 8) % 100 < closedPercent ? "</" : "<";
        html += kTags[r % std::size(kTags)];
        html += '>';
        if ((r >> 16) & 1) html += "w ";
    }
    return html;
}

// Five templates near a page's start, around which tag soup nested deeper than the nesting
// limit when the limit took their content for a table's.
inline constexpr const char* kTemplatesNearTheStart =
    "<p>w <template><p>w <template><template>w <template><template>";

}  // namespace vl::html::testing
