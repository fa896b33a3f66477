// The nesting limit's model of the parser against the parser itself: for any unit of markup
// repeated in any of the soups' contexts, the parser's tree of the markup the limit gives it must
// nest no deeper than the limit allows (platform/html/tests/nesting_invariants.h): a failure
// aborts with the page's shape and how deep the parser went.
//
// An input's first byte names its context and how the rest reads:
//   - 'a' + n: the rest is markup, the unit, in context n of kSoupContexts ("a<b><p>" is
//     "<b><p>" repeated in a plain page), its bytes read as Latin-1;
//   - any other byte b: context b modulo their number, and the rest two bytes a token
//     (little-endian, an index into SoupTokens() modulo their number), eight tokens at most.
// sources: platform/html/nesting_limit.cpp platform/html/open_elements*.cpp
// sources: platform/html/rule_tags.cpp platform/html/attribute_limit.cpp
// links: gumbo
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/html/tests/nesting_invariants.h"
#include "platform/html/tests/soup_of_every_tag.h"

namespace {

using namespace vl::html::testing;

constexpr std::size_t kMaxUnit = 512;
constexpr std::size_t kMaxTokens = 8;

// The page model hands the limit well-formed UTF-8 only (page_encoding.h): the unit's bytes are
// read as Latin-1, each byte past ASCII written as its UTF-8.
std::string AsUtf8(std::string_view bytes) {
    std::string out;
    for (const char c : bytes) {
        const auto b = std::uint8_t(c);
        if (b < 0x80) {
            out += c;
        } else {
            out += char(0xC0 | b >> 6);
            out += char(0x80 | (b & 0x3F));
        }
    }
    return out;
}

// The bytes as a C string's text would write them, so that a failure's page can be replayed.
std::string Escaped(std::string_view bytes) {
    std::string out;
    for (const char c : bytes) {
        if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else if (c >= 0x20 && c < 0x7F) {
            out += c;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X\"\"", unsigned(std::uint8_t(c)));
            out += hex;
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > 1 + kMaxUnit) return 0;
    constexpr std::size_t kContexts = std::size(kSoupContexts);
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string page;
    if (data[0] >= 'a' && data[0] < 'a' + kContexts) {
        page = std::string(kSoupContexts[data[0] - 'a']);
        const std::string unit = AsUtf8(rest);
        for (std::size_t n = 0; n < kSoupRepeats; ++n)
            page += unit;
    } else {
        std::vector<std::size_t> unit;
        for (std::size_t k = 0; k + 1 < rest.size() && unit.size() < kMaxTokens; k += 2)
            unit.push_back(std::uint8_t(rest[k]) | std::size_t(std::uint8_t(rest[k + 1])) << 8);
        page = SoupPage(kSoupContexts[data[0] % kContexts], unit);
    }
    const std::string failure = CheckNesting(page, kSoupLimit);
    if (!failure.empty()) {
        std::fprintf(stderr, "page nesting: %s\npage: \"%s\"\n", failure.c_str(),
                     Escaped(page.substr(0, 4000)).c_str());
        std::abort();
    }
    return 0;
}
