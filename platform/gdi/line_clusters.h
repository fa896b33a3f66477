// Where a shaped line draws each of its characters. Whatever places something on characters of a
// line (a selection, a back-colour mark, an access key's underline) asks this line, shaped as
// TextOut shapes it, so that it lands on the glyphs drawn for those characters. The widths of the
// line's logical prefixes will not do: right-to-left runs stand elsewhere than their prefixes
// say, and an Arabic prefix measured alone is shaped without the joins it has in the line.
//
//     const auto clusters = gdi::LineClusters(font, line, gdi::Reading::LeftToRight);
//     for (const gdi::Stretch& s : gdi::StretchesOf(clusters, selStart, selEnd))
//         dc.FillRect({x + s.left, y, x + s.right, y + lineHeight}, highlight);
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "platform/gdi/fonts.h"

namespace vl::gdi {

// One cluster of a shaped line: a letter with its marks, a ligature, a surrogate pair, or the box
// of a character no font has.
struct LineCluster {
    int left = 0;  // whole pixels from the line's left edge
    int width = 0;
    int first = 0;  // the UTF-16 units it draws: [first, end)
    int end = 0;
    friend bool operator==(const LineCluster&, const LineCluster&) = default;
};

// The clusters of `text` from left to right, as TextOut draws it under `base`; each starts where
// the one before it ends, and together they are as wide as the line.
std::vector<LineCluster> LineClusters(const Font& font, std::u16string_view text, Reading base);
// Where the rightmost cluster ends: the line's width.
int LineWidth(std::span<const LineCluster> clusters);

// Pixels of a line, [left, right).
struct Stretch {
    int left = 0;
    int right = 0;
    friend bool operator==(const Stretch&, const Stretch&) = default;
};
// Where the units [from, to) are drawn, from left to right: each cluster that draws any of them,
// whole (a selection never shows part of a letter), neighbours joined. A range across a change of
// direction may take several stretches; clusters that take no room add none.
std::vector<Stretch> StretchesOf(std::span<const LineCluster> clusters, int from, int to);

}  // namespace vl::gdi
