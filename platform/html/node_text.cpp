/*
 * Reads text and form-field facts from a parsed tree, which it leaves unchanged. ElementText takes
 * a rendered element's span of the text stream and hands other elements to CollapsedText.
 * CollapsedText and RawText share the walk in ForEachText and differ in what they do with white
 * space. SelectedIndex numbers the list that SelectOptions returns and asks IsDropDownList what to
 * answer when no option is marked.
 */
#include "platform/html/node_text.h"

#include <array>

#include "platform/base/text.h"

namespace vl::html::detail {
namespace {

// Follows parent and sibling links without recursion, so a deep tree uses no call stack. The top
// node itself is visited too.
template <class F>
void ForEachText(const Tree& tree, NodeId top, F&& f) {
    // In document order: down to the first child, else on to the next sibling of the nearest
    // node on the way back up that has one.
    NodeId id = top;
    for (;;) {
        const Node& n = tree.node(id);
        if (n.kind == NodeKind::Text) f(n.text);
        if (n.kind == NodeKind::Element && n.firstChild != kNoNode) {
            id = n.firstChild;
            continue;
        }
        // The climb stops at top before its sibling is looked at, which keeps the walk inside the
        // subtree.
        while (id != top && tree.node(id).nextSibling == kNoNode)
            id = tree.parentOf(id);
        if (id == top) return;
        id = tree.node(id).nextSibling;
    }
}

}  // namespace

std::u16string ElementText(const Tree& tree, NodeId element) {
    const Node& n = tree.node(element);
    if (n.rendered) return tree.stream().text(n.cellBegin, n.cellEnd);
    return CollapsedText(tree, element);
}

std::u16string CollapsedText(const Tree& tree, NodeId node) {
    std::u16string out;
    bool space = false;
    ForEachText(tree, node, [&](std::u16string_view text) {
        for (char16_t c : text) {
            if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f') {
                // A blank is noted here and written just before the next other character, so
                // blanks at either end vanish: "  a \n b " gives "a b". The flag outlives one text
                // node, so a run of blanks across two nodes also gives one.
                space = !out.empty();
                continue;
            }
            if (space) out.push_back(u' ');
            space = false;
            out.push_back(c);
        }
    });
    return out;
}

std::u16string RawText(const Tree& tree, NodeId node) {
    std::u16string out;
    ForEachText(tree, node, [&](std::u16string_view text) { out += text; });
    return out;
}

std::vector<NodeId> SelectOptions(const Tree& tree, NodeId select) {
    return tree.descendants(select, u"OPTION");
}

bool IsDropDownList(const Tree& tree, NodeId select) {
    const auto* size = tree.attribute(select, u"size");
    return !tree.attribute(select, u"multiple") && (!size || *size == u"1" || *size == u"0");
}

long SelectedIndex(const Tree& tree, NodeId select) {
    const auto options = SelectOptions(tree, select);
    for (std::size_t i = 0; i < options.size(); ++i)
        if (tree.attribute(options[i], u"selected")) return long(i);
    return IsDropDownList(tree, select) && !options.empty() ? 0 : -1;
}

const std::u16string& InputType(const Tree& tree, NodeId input) {
    // Never destroyed: a browser's thread may lay out a page as the process exits.
    static const auto& kText = *new std::u16string(u"text");
    static const auto& kKnown = *new std::array<std::u16string, 22>{
        u"button", u"checkbox", u"color", u"date",   u"datetime-local", u"email",
        u"file",   u"hidden",   u"image", u"month",  u"number",         u"password",
        u"radio",  u"range",    u"reset", u"search", u"submit",         u"tel",
        u"text",   u"time",     u"url",   u"week"};
    const auto* type = tree.attribute(input, u"type");
    if (!type) return kText;
    for (const auto& known : kKnown)
        if (text::EqualsNoCase(known, *type)) return known;
    return kText;
}

}  // namespace vl::html::detail
