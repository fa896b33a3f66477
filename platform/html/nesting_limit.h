// Bounds how deeply a page's elements nest before the HTML parser sees them.
//
// The parser's tree construction looks through the elements that are open for each tag it
// meets (is a P open? a list item? which formatting elements are active?), so a page that nests
// N elements deep costs time in N squared: a 1 MB page of nested DIVs takes minutes. Browsers
// stop nesting at a few hundred levels and attach deeper elements at the limit; this does the
// same by rewriting the markup before it is parsed, so that the parser never has more than
// kMaxNesting + 1 elements open (besides HTML and BODY) and every page parses in time linear in
// its size.
//
// Below the limit the markup is left as it is. An element that would open at depth
// kMaxNesting + 1 while another is open there ends that one first (an end tag is inserted) and
// takes its place, so elements deeper than the limit become siblings at the limit, in document
// order, each keeping its own content; the end tags that belonged to the elements ended early
// are dropped. Text keeps its order, so a reader sees the same words; only the nesting below the
// limit is lost.
//
// A page that has had as many elements ended early (or left out) as the limit lets nest is built
// to be deep, not written so: from there on its elements nest at most kDeepPageNesting deep, the
// deeper ones ended as above. The parser searches its open elements for most tags it meets, so
// such a page then parses about as fast as one that nests as its tags close.
//
// The same scan leaves out the attributes of an element past the parser's bound
// (attribute_limit.h).
//
// The scan follows the tokenizer's rules for what is markup (comments, doctypes, quoted
// attribute values, the raw text of SCRIPT, STYLE, TEXTAREA and the like, PLAINTEXT) and the
// tree builder's rules for the ends a page leaves out (void elements, a P ended by a block, list
// items, table cells, options, self-closing tags in SVG and MathML), well enough to count depth
// as the parser will; where it counts differently it only moves the point where the limit acts.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vl::html::detail {

inline constexpr std::size_t kMaxNesting = 256;
inline constexpr std::size_t kDeepPageNesting = 32;

// The markup rewritten as above, or nothing when the page stays within `maxDepth` and the
// bound on attributes.
std::optional<std::string> LimitNesting(std::string_view html, std::size_t maxDepth = kMaxNesting);

}  // namespace vl::html::detail
