/*
 * Colours spans of a page's stream and writes spans as bookmark text. A colour is kept once in the
 * page's palette, and each stream position holds a 16-bit index into it, one array for back and
 * one for fore. Bookmarks carry bare positions, so they are checked against the stream's present
 * size when read back.
 */
#include "platform/html/range_commands.h"

#include <algorithm>

#include "platform/base/text.h"
#include "platform/html/page_geometry.h"

namespace vl::html::detail {
namespace {

constexpr std::u16string_view kBookmarkPrefix = u"VLBM:";

std::u16string DecimalText(std::uint32_t n) {
    const auto digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

std::optional<std::uint32_t> ParseDecimal(std::u16string_view digits) {
    // Nine digits reach 999999999 at most, which fits 32 bits, so the sum below cannot overflow.
    if (digits.empty() || digits.size() > 9) return std::nullopt;
    std::uint32_t n = 0;
    for (char16_t c : digits) {
        if (c < u'0' || c > u'9') return std::nullopt;
        n = n * 10 + std::uint32_t(c - u'0');
    }
    return n;
}

}  // namespace

std::optional<ColourCommand> ParseColourCommand(std::u16string_view name) {
    if (text::EqualsNoCase(name, u"BackColor")) return ColourCommand::BackColor;
    if (text::EqualsNoCase(name, u"ForeColor")) return ColourCommand::ForeColor;
    return std::nullopt;
}

bool ApplyColour(Tree& tree, ColourCommand command, std::uint32_t start, std::uint32_t end,
                 std::u16string_view value) {
    {
        std::lock_guard lock(tree.sharedStateMutex);
        auto& f = tree.formatting;
        auto it = std::find(f.palette.begin(), f.palette.end(), value);
        if (it == f.palette.end()) {
            // Indexes run from 0 to 65535, so a palette of 65536 colours is full; a colour already
            // in it can still be applied.
            if (f.palette.size() > 0xFFFF) return false;  // no room for another colour
            it = f.palette.insert(f.palette.end(), std::u16string(value));
        }
        const auto index = std::uint16_t(it - f.palette.begin());
        auto& colours = command == ColourCommand::BackColor ? f.back : f.fore;
        // The array gets one entry per stream position before the fill, which needs start <= end
        // <= the stream's size.
        colours.resize(tree.stream().size());
        std::fill(colours.begin() + start, colours.begin() + end, index);
    }
    // Asked for after the lock is released; an empty span changes no position and needs no
    // painting.
    if (start < end) AskForRepaint(tree);
    return true;
}

std::u16string BookmarkOf(Span span) {
    return std::u16string(kBookmarkPrefix) + DecimalText(span.start) + u":" + DecimalText(span.end);
}

std::optional<Span> SpanOfBookmark(const Tree& tree, std::u16string_view bookmark) {
    if (bookmark.substr(0, kBookmarkPrefix.size()) != kBookmarkPrefix) return std::nullopt;
    bookmark.remove_prefix(kBookmarkPrefix.size());
    const auto colon = bookmark.find(u':');
    if (colon == std::u16string_view::npos) return std::nullopt;
    const auto start = ParseDecimal(bookmark.substr(0, colon));
    const auto end = ParseDecimal(bookmark.substr(colon + 1));
    // "VLBM:12:40" gives 12 and 40 if the stream has at least 40 positions. A second colon falls
    // into the end's digits and fails there.
    if (!start || !end || *start > *end || *end > tree.stream().size()) return std::nullopt;
    return Span{*start, *end};
}

}  // namespace vl::html::detail
