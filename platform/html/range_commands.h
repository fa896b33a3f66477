// What a text range does to its page that a page's own scripts do too: bookmarks, and the
// colour commands. Internal to the module; TextRange and the script host both use them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/html/tree.h"

namespace vl::html::detail {

enum class ColourCommand { BackColor, ForeColor };

// "BackColor" or "ForeColor", without regard to case.
std::optional<ColourCommand> ParseColourCommand(std::u16string_view name);
// Colours positions [start, end) ("" clears); false when the page holds too many colours.
bool ApplyColour(Tree& tree, ColourCommand command, std::uint32_t start, std::uint32_t end,
                 std::u16string_view value);

struct Span {
    std::uint32_t start = 0, end = 0;
};
std::u16string BookmarkOf(Span span);
// The range a bookmark of this page brings back; nothing for any other text.
std::optional<Span> SpanOfBookmark(const Tree& tree, std::u16string_view bookmark);

}  // namespace vl::html::detail
