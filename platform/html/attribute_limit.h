// Bounds the attributes the HTML parser keeps of one element, and leaves out the names it
// drops, as the markup is scanned before it is parsed (nesting_limit.h).
//
// The parser's tokenizer looks for each attribute of a tag among those it kept of that tag, to
// drop a repeated name, and its tree builder looks for each attribute of a later HTML or BODY tag
// among those of the element it merges them into: one element with a hundred thousand
// attributes costs time in their square (a 937 KB page of 131,072 took 47 s). So the parser is
// given at most kMaxAttributes names per element, the first of each name as it drops the others:
// past that, an attribute is left out of the markup, as a repeated name is left out of the page.
// The HTML and BODY elements are one each however many tags the page gives them, so their names
// are counted across their tags.
//
// Every repeated name is left out, within the bound too: the tokenizer drops a repeated name
// without a value but keeps its text, which the next name then begins ("<img ismap ismap
// alt=x>" gave the attribute "ismapalt" and lost the alt text).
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
    // Whether the parser is given this attribute of the tag: the first of its name, within the
    // bound.
    bool Keep(std::string_view name);

private:
    // The names an element holds as the parser compares them: in lower case, a NUL as the
    // replacement character the tokenizer reads it as.
    using Names = std::unordered_set<std::string>;

    bool KeepOnce(Names& names);

    // Most tags have a few names, which are compared one by one: up to this many, then the
    // tag's names go into a set.
    static constexpr std::size_t kListed = 8;

    std::vector<std::string> listed_;  // room kept from tag to tag
    std::size_t listedCount_ = 0;      // the tag's names, while within kListed
    bool listing_ = true;
    Names tagNames_;  // the names the tag kept, once past kListed
    // The names of the HTML and BODY elements, kept across the page's tags of each.
    Names htmlNames_, bodyNames_;
    Names* merged_ = nullptr;  // one of those while such a tag is read
    std::string name_;         // the name being looked up, as the parser compares it
};

}  // namespace vl::html::detail
