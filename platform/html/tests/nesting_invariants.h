// What must hold for any page between the nesting limit (nesting_limit.h) and the parser, whatever
// its markup: used by the nesting tests over generated tag soup, by the page nesting benchmark and
// by the fuzz target.
//
// The limit reads the page with a model of the parser's open elements and rewrites it so that the
// parser keeps at most `limit` of them open (besides HTML and BODY) before each start tag, which
// then opens one more, with the table parts the parser implies around it (a section and a row
// for a cell), and inside that an element that holds nothing (a void element, the paragraph an
// end tag of one makes). Where the model and the parser disagree on what an end tag or a start tag
// does, the parser goes on nesting where the model sees none, without bound, and the parse takes
// time in the square of the page. So the oracle is the parser's own nesting, read from its tree:
//
//   no element of the parser's tree was opened with more than `limit` + 4 elements open around
//   it, itself included (besides HTML, HEAD and BODY).
//
// The model's depth is not expected to equal the parser's: the limit acts before the parser would
// go deeper, not where it does, and the model leaves out what does not bound the parser (the
// document's head, framesets counted apart). The bound is what the limit promises, so a model that
// goes wrong anywhere the page can repeat shows as nesting that grows with the page.
//
// The parser's open elements are read from its tree: the elements above an element are those
// that were open when it was made, but for elements the parser took out of its open elements
// from the middle, leaving what they hold open (the form pointer's FORM at its end tag, an A
// that a later A's start tag takes out when the adoption agency left it). Those never had their
// end recorded (a position of line 0); counting them would count an element the parser no longer
// searches, once per form ended so, and call a page twice as deep as the parser keeps it.
#pragma once

#include <gumbo.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/html/nesting_limit.h"

namespace vl::html::testing {

// The elements that the limit allows open around an element besides the `limit` it counts: a
// cell one deeper with its implied section and row, and an element holding nothing inside it.
inline constexpr std::size_t kNestingAllowance = 4;

struct ParserNesting {
    std::size_t depth = 0;  // the most elements open around one element, itself included
    std::string path;       // the tags down to the deepest element, for a failure's message
};

namespace detail_nesting {

inline bool Element(const GumboNode* node) {
    return node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE;
}

// Whether an element counts toward the depth of what it holds.
inline bool Counts(const GumboNode* node) {
    const GumboElement& e = node->v.element;
    if (e.tag_namespace == GUMBO_NAMESPACE_HTML &&
        (e.tag == GUMBO_TAG_HTML || e.tag == GUMBO_TAG_HEAD || e.tag == GUMBO_TAG_BODY))
        return false;
    return e.end_pos.line != 0;  // never ended: taken out from the middle of the open elements
}

inline std::string NameOf(const GumboNode* node) {
    const GumboElement& e = node->v.element;
    if (e.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(e.tag);
    GumboStringPiece name = e.original_tag;
    gumbo_tag_from_original_text(&name);
    return std::string(name.data, name.length);
}

}  // namespace detail_nesting

// How deep the parser nests the page's tree as its open elements count it (above).
inline ParserNesting NestingOf(const GumboNode* root) {
    using namespace detail_nesting;
    ParserNesting deepest;
    const GumboNode* deepestNode = nullptr;
    std::vector<std::pair<const GumboNode*, std::size_t>> pending{{root, 0}};
    while (!pending.empty()) {
        const auto [node, above] = pending.back();
        pending.pop_back();
        if (!Element(node)) continue;
        const std::size_t depth = above + (Counts(node) ? 1 : 0);
        if (depth > deepest.depth) {
            deepest.depth = depth;
            deepestNode = node;
        }
        const GumboVector& children = node->v.element.children;
        for (unsigned i = 0; i < children.length; ++i)
            pending.emplace_back(static_cast<const GumboNode*>(children.data[i]), depth);
    }
    for (const GumboNode* node = deepestNode; node && Element(node); node = node->parent) {
        if (!Counts(node)) continue;
        deepest.path.insert(0, "<" + NameOf(node) + ">");
    }
    return deepest;
}

// The markup the parser is given for the page (the page itself when the limit leaves it).
inline std::string LimitedMarkup(std::string_view html, std::size_t limit) {
    auto limited = vl::html::detail::LimitNesting(html, limit);
    return limited ? std::move(*limited) : std::string(html);
}

// How deep the parser nests the markup the limit gives it for the page. The parser allocates
// from malloc here, as the page model's arena would make each of many small pages map and unmap
// a block of its own; the tree it builds is the same.
inline ParserNesting ParserNestingOf(std::string_view html, std::size_t limit) {
    const std::string markup = LimitedMarkup(html, limit);
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    GumboOutput* output = gumbo_parse_with_options(&options, markup.data(), markup.size());
    const ParserNesting nesting = NestingOf(output->root);
    gumbo_destroy_output(&options, output);
    return nesting;
}

// "" when the parser nests the page within the limit, else how deep it went and where.
inline std::string CheckNesting(std::string_view html, std::size_t limit) {
    const ParserNesting nesting = ParserNestingOf(html, limit);
    if (nesting.depth <= limit + kNestingAllowance) return "";
    std::string path = nesting.path;
    if (path.size() > 600) path = path.substr(0, 300) + " ... " + path.substr(path.size() - 300);
    return "the parser nests " + std::to_string(nesting.depth) + " deep against the limit " +
           std::to_string(limit) + ": " + path;
}

}  // namespace vl::html::testing
