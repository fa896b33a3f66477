/*
 * Reads and rewrites single properties in an element's style attribute. Nothing is cached here:
 * each read parses the attribute's current text, and each write parses it, edits the declarations
 * and stores the whole list as new text. The public accessors first ask whether a fault is set for
 * their own operation, then hand the property name to the shared get or set.
 */
#include "platform/html/style.h"

#include <vector>

#include "platform/html/css_declarations.h"
#include "platform/html/tree.h"

namespace vl::html {
namespace {

using detail::Faulted;

struct Declaration {
    std::u16string property, value;
};

// Strips blanks, tabs and line feeds at both ends, but not carriage returns or form feeds; a value
// made up of nothing else comes out empty, which set takes as a removal.
std::u16string_view Trim(std::u16string_view s) {
    while (!s.empty() && (s.front() == u' ' || s.front() == u'\t' || s.front() == u'\n'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == u' ' || s.back() == u'\t' || s.back() == u'\n'))
        s.remove_suffix(1);
    return s;
}

// The attribute's declarations as CSS reads them (css_declarations.h), each as written.
std::vector<Declaration> Parse(std::u16string_view css) {
    std::vector<Declaration> out;
    // The importance goes back into the value's text, so that rewriting the attribute for one
    // property keeps it on the others; get returns it too, as in "red !important".
    for (auto& d : detail::ReadCssDeclarations(css))
        out.push_back({std::move(d.name), d.important ? d.text + u" !important" : d.text});
    return out;
}

}  // namespace

Style::Style(std::shared_ptr<detail::Tree> tree, std::uint32_t node)
    : tree_(std::move(tree)), node_(node) {}

std::u16string Style::get(std::u16string_view property) const {
    const auto* css = tree_->attribute(node_, u"style");
    if (!css) return u"";
    std::u16string value;
    for (auto& d : Parse(*css))  // the last declaration of a property wins
        if (d.property == property) value = d.value;
    return value;
}

void Style::set(std::u16string_view property, std::u16string_view value) {
    const auto* css = tree_->attribute(node_, u"style");
    auto declarations = css ? Parse(*css) : std::vector<Declaration>{};
    // All declarations of the property go, repeats included, and the new one is added at the end:
    // setting color to green in "color: red; font-size: 2px; color: blue" gives "font-size: 2px;
    // color: green".
    std::erase_if(declarations, [&](const Declaration& d) { return d.property == property; });
    if (!Trim(value).empty())
        declarations.push_back({std::u16string(property), std::u16string(Trim(value))});
    std::u16string text;
    for (const auto& d : declarations) {
        if (!text.empty()) text += u"; ";
        text += d.property + u": " + d.value;
    }
    if (text.empty())
        tree_->removeAttribute(node_, u"style");
    else
        tree_->setAttribute(node_, u"style", std::move(text));
}

std::optional<std::u16string> Style::backgroundColor() const {
    // A fault gives nullopt, which callers can tell from the empty string of a property that is
    // not set.
    if (Faulted(Op::StyleBackgroundColor)) return std::nullopt;
    return get(u"background-color");
}

std::optional<std::u16string> Style::color() const {
    if (Faulted(Op::StyleColor)) return std::nullopt;
    return get(u"color");
}

std::optional<std::u16string> Style::fontSize() const {
    if (Faulted(Op::StyleFontSize)) return std::nullopt;
    return get(u"font-size");
}

bool Style::setBackgroundColor(std::u16string_view value) {
    // The fault is asked about before anything is written, so a false result leaves the attribute
    // as it was.
    if (Faulted(Op::StyleSetBackgroundColor)) return false;
    set(u"background-color", value);
    return true;
}

bool Style::setColor(std::u16string_view value) {
    if (Faulted(Op::StyleSetColor)) return false;
    set(u"color", value);
    return true;
}

bool Style::setFontSize(std::u16string_view value) {
    if (Faulted(Op::StyleSetFontSize)) return false;
    set(u"font-size", value);
    return true;
}

}  // namespace vl::html
