// Bounds the attributes the HTML parser keeps of one element, as the markup is scanned before it
// is parsed (nesting_limit.h).
//
// The parser's tokenizer looks for each attribute of a tag among those it kept of that tag, to
// drop a repeated name, and its tree builder looks for each attribute of a later HTML or BODY tag
// among those of the element it merges them into: one element with a hundred thousand
// attributes costs time in their square (a 937 KB page of 131,072 took 47 s). So the parser is
// given at most kMaxAttributes names per element, the first of each name as it drops the others:
// past that, an attribute is left out of the markup, as a repeated name is left out of the page.
// The HTML and BODY elements are one each however many tags the page gives them, so their names
// are counted across their tags.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/html/rule_tags.h"

namespace vl::html::detail {

inline constexpr std::size_t kMaxAttributes = 256;

class AttributeLimit {
public:
    // A start or end tag begins; its attributes follow in the page's order.
    void NewTag(TagId tag, bool endTag);
    // Whether the parser is given this attribute of the tag.
    bool Keep(std::string_view name);

private:
    // The names an element holds, in lower case, as the parser compares them.
    using Names = std::unordered_set<std::string>;

    bool KeepOnce(Names& names);

    // The tag's names while it has no more than the bound (nothing is left out of most tags,
    // which are read without a set); then the set of the names it kept.
    std::vector<std::string_view> seen_;
    Names tagNames_;
    bool counting_ = true;  // within the bound so far, names only listed
    // The names of the HTML and BODY elements, kept across the page's tags of each.
    Names htmlNames_, bodyNames_;
    Names* merged_ = nullptr;  // one of those while such a tag is read
    std::string lower_;        // the name being looked up
};

}  // namespace vl::html::detail
