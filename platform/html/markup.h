// The markup of elements and of text ranges.
//
// Elements are written from the tree as parsed (their text as the page has it). A range is
// written from the text stream: its text as a reader sees it, the tags that lie between its two
// ends, and the start and end tags of the elements it covers only in part, so that the result
// is balanced. A range inside one run of text gives only that text, escaped.
#pragma once

#include <cstdint>
#include <string>

#include "platform/html/tree.h"

namespace vl::html::detail {

std::u16string StartTag(const Tree& tree, NodeId element);
std::u16string OuterHtml(const Tree& tree, NodeId node);
std::u16string InnerHtml(const Tree& tree, NodeId element);
std::u16string RangeHtml(const Tree& tree, std::uint32_t begin, std::uint32_t end);

}  // namespace vl::html::detail
