// Texts read from the tree: an element's inner text, the text of nodes that are not shown, the
// type of an input field.
#pragma once

#include <string>
#include <vector>

#include "platform/html/tree.h"

namespace vl::html::detail {

// A shown element's part of the text stream; for others, CollapsedText.
std::u16string ElementText(const Tree& tree, NodeId element);
// The text below a node with white space collapsed to single blanks and trimmed.
std::u16string CollapsedText(const Tree& tree, NodeId node);
// The text below a node as the page has it.
std::u16string RawText(const Tree& tree, NodeId node);
// The OPTION elements of a SELECT, in document order (also inside OPTGROUP).
std::vector<NodeId> SelectOptions(const Tree& tree, NodeId select);
// The first option marked selected; else 0 for a drop-down list with options; else -1.
long SelectedIndex(const Tree& tree, NodeId select);
// A SELECT shows as a drop-down list (not multiple, size 0 or 1), else as a list box.
bool IsDropDownList(const Tree& tree, NodeId select);
// An INPUT's type in lower case; "text" when absent or unknown.
const std::u16string& InputType(const Tree& tree, NodeId input);

}  // namespace vl::html::detail
