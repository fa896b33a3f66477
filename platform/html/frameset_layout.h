// The places of the frames of a frameset page.
//
// A FRAMESET divides its area into rows (its "rows" attribute) and each row into columns
// ("cols"); absent, either is one part of 100%. Each part is a number of pixels ("120"), a
// percentage of the area ("25%") or a share of what is left ("*", "2*"): pixels are given
// first, then percentages, then shares; when no part takes shares, the parts are scaled to
// fill the area. Rounding leaves the remainder to the last part. The FRAME and FRAMESET
// children take the cells row by row, in document order; children beyond the cells get no
// place (an empty box at the area's top-left).
#pragma once

#include <functional>

#include "platform/html/box.h"
#include "platform/html/tree.h"

namespace vl::html::detail {

// Calls `place` with every FRAME and FRAMESET below `frameset` (itself first) and its box.
void LayoutFrameset(const Tree& tree, NodeId frameset, Box area,
                    const std::function<void(NodeId, Box)>& place);

}  // namespace vl::html::detail
