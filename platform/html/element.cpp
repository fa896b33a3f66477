/*
 * Answers questions about one element, held as the shared tree and a node number, by reading the
 * tree afresh at each call. Accessors with an operation code ask Faulted first; a fault gives
 * nullopt or null. Attribute values go out as text or as numbers, and relatives go out as new
 * references over the same tree. The kind accessors test the tag, and for some INPUT views the
 * type too, then pass through one template that builds the view.
 */
#include "platform/html/element.h"

#include <algorithm>

#include "platform/base/text.h"
#include "platform/html/collection.h"
#include "platform/html/document.h"
#include "platform/html/element_kinds.h"
#include "platform/html/markup.h"
#include "platform/html/node_text.h"
#include "platform/html/style.h"
#include "platform/html/tree.h"

namespace vl::html {
namespace {

using detail::Faulted;

// Attributes that the platform reads as numbers when they hold an integer.
bool IsNumericAttribute(std::u16string_view name) {
    // Other names stay text even when they hold digits, such as value="3", unless the tree has the
    // attribute marked as a number.
    static constexpr std::u16string_view kNames[] = {
        u"tabindex", u"width",  u"height",      u"size",       u"maxlength", u"colspan",
        u"rowspan",  u"border", u"hspace",      u"vspace",     u"cols",      u"rows",
        u"span",     u"start",  u"cellpadding", u"cellspacing"};
    return std::any_of(std::begin(kNames), std::end(kNames),
                       [&](std::u16string_view n) { return text::EqualsNoCase(n, name); });
}

// Reads an optional sign and decimal digits between blanks, and nothing else: " -12 " gives -12,
// while "12px", "50%", "+" and "" give nullopt. Only the space character is trimmed, so a tab
// makes the value text.
std::optional<long> AsInteger(std::u16string_view v) {
    while (!v.empty() && v.front() == u' ')
        v.remove_prefix(1);
    while (!v.empty() && v.back() == u' ')
        v.remove_suffix(1);
    bool negative = false;
    if (!v.empty() && (v.front() == u'-' || v.front() == u'+')) {
        negative = v.front() == u'-';
        v.remove_prefix(1);
    }
    // Nine digits at most keep the sum within 999,999,999, which fits a 32-bit long, so the loop
    // cannot overflow. Leading zeros count: "0000000012" has ten digits and is refused.
    if (v.empty() || v.size() > 9) return std::nullopt;
    long n = 0;
    for (char16_t c : v) {
        if (c < u'0' || c > u'9') return std::nullopt;
        n = n * 10 + (c - u'0');
    }
    return negative ? -n : n;
}

// The comparison is exact, so the types passed in must be spelled as InputType gives them, in
// lower case.
bool TypeIn(const detail::Tree& tree, std::uint32_t node,
            std::initializer_list<std::u16string_view> types) {
    const auto& type = detail::InputType(tree, node);
    return std::find(types.begin(), types.end(), type) != types.end();
}

}  // namespace

Element::Element(std::shared_ptr<detail::Tree> tree, std::uint32_t node)
    : tree_(std::move(tree)), node_(node) {}

std::u16string_view Element::tag() const {
    return tree_->node(node_).tag;
}

// Absent and empty attributes both read as "" here; getAttribute is the one that tells them apart.
std::u16string Element::attributeText(std::u16string_view name) const {
    const auto* value = tree_->attribute(node_, name);
    return value ? *value : std::u16string();
}

// Builds the view of a kind as a new object over the same tree and node; nothing is cast. The
// fault is asked about before isKind is looked at, so an element of the wrong kind still reaches
// Faulted. The body is in this source file and not in the header, so accessors that need a new
// Kind belong here.
template <class Kind>
std::shared_ptr<Kind> Element::as(Op op, bool isKind) const {
    if (Faulted(op) || !isKind) return nullptr;
    return std::make_shared<Kind>(tree_, node_);
}

std::optional<std::u16string> Element::tagName() const {
    if (Faulted(Op::ElementTagName)) return std::nullopt;
    return std::u16string(tag());
}

std::optional<std::u16string> Element::title() const {
    if (Faulted(Op::ElementTitle)) return std::nullopt;
    return attributeText(u"title");
}

// There are three levels of answer: nullopt for a fault, monostate for an absent attribute, else
// its value. width="50" gives the number 50, and width="50%" falls through to its text, because
// AsInteger refuses it.
std::optional<AttributeValue> Element::getAttribute(std::u16string_view name) const {
    if (Faulted(Op::ElementGetAttribute)) return std::nullopt;
    const auto* value = tree_->attribute(node_, name);
    if (!value) return AttributeValue{};
    if (IsNumericAttribute(name) || tree_->isNumberAttribute(node_, name)) {
        if (auto number = AsInteger(*value)) return AttributeValue{*number};
    }
    return AttributeValue{*value};
}

void Element::setAttribute(std::u16string_view name, long value) {
    // The tree marks the attribute as a number, so getAttribute can answer 3 and not "3" for a
    // name outside the fixed list.
    tree_->setNumberAttribute(node_, name, value);
}

std::shared_ptr<Element> Element::parentElement() const {
    if (Faulted(Op::ElementParent)) return nullptr;
    const auto parent = tree_->parentOf(node_);
    // The root has no parent node, so null means either the root or a fault.
    if (parent == detail::kNoNode) return nullptr;
    return std::make_shared<Element>(tree_, parent);
}

std::shared_ptr<ElementCollection> Element::children() const {
    if (Faulted(Op::ElementChildren)) return nullptr;
    std::vector<std::uint32_t> elements;
    // Text nodes are passed over and deeper levels are left to all(): for a P holding "a", a B and
    // "c", the collection has the B alone.
    for (auto child : tree_->children(node_))
        if (tree_->node(child).kind == detail::NodeKind::Element) elements.push_back(child);
    return std::make_shared<ElementCollection>(tree_, std::move(elements));
}

std::shared_ptr<ElementCollection> Element::all() const {
    if (Faulted(Op::ElementAll)) return nullptr;
    auto elements = tree_->descendants(node_);
    return std::make_shared<ElementCollection>(tree_, std::move(elements));
}

std::optional<long> Element::sourceIndex() const {
    if (Faulted(Op::ElementSourceIndex)) return std::nullopt;
    return long(tree_->node(node_).sourceIndex);
}

std::optional<std::u16string> Element::innerText() const {
    if (Faulted(Op::ElementInnerText)) return std::nullopt;
    return detail::ElementText(*tree_, node_);
}

std::optional<std::u16string> Element::outerText() const {
    if (Faulted(Op::ElementOuterText)) return std::nullopt;
    // Reading gives the same text as innerText; only the operation asked about differs.
    return detail::ElementText(*tree_, node_);
}

std::optional<std::u16string> Element::innerHTML() const {
    if (Faulted(Op::ElementInnerHtml)) return std::nullopt;
    return detail::InnerHtml(*tree_, node_);
}

std::optional<std::u16string> Element::outerHTML() const {
    if (Faulted(Op::ElementOuterHtml)) return std::nullopt;
    return detail::OuterHtml(*tree_, node_);
}

std::shared_ptr<Style> Element::style() const {
    if (Faulted(Op::ElementStyle)) return nullptr;
    return std::make_shared<Style>(tree_, node_);
}

std::shared_ptr<Document> Element::document() const {
    if (Faulted(Op::ElementDocument)) return nullptr;
    // This is a new Document over the same tree, so sameAs holds between it and the one the
    // element came from.
    return std::make_shared<Document>(tree_);
}

std::shared_ptr<BodyElement> Element::asBody() const {
    // A page whose Document::body is a FRAMESET gets null here, since only the BODY tag passes.
    return as<BodyElement>(Op::ElementAsBody, tag() == u"BODY");
}

std::shared_ptr<InputElement> Element::asInput() const {
    return as<InputElement>(Op::ElementAsInput, tag() == u"INPUT");
}

// The INPUT views overlap: a submit button answers asInput as well as this call, while a checkbox
// answers asInput alone. The tag is tested first, so InputType is asked only about INPUT elements.
std::shared_ptr<InputElement> Element::asInputButton() const {
    return as<InputElement>(
        Op::ElementAsInputButton,
        tag() == u"INPUT" && TypeIn(*tree_, node_, {u"button", u"submit", u"reset"}));
}

std::shared_ptr<InputElement> Element::asInputText() const {
    // Hidden fields count as text-like, although they show nothing on the page.
    return as<InputElement>(Op::ElementAsInputText,
                            tag() == u"INPUT" && TypeIn(*tree_, node_,
                                                        {u"text", u"password", u"hidden", u"search",
                                                         u"email", u"url", u"tel", u"number"}));
}

std::shared_ptr<InputElement> Element::asInputImage() const {
    return as<InputElement>(Op::ElementAsInputImage,
                            tag() == u"INPUT" && TypeIn(*tree_, node_, {u"image"}));
}

std::shared_ptr<TextAreaElement> Element::asTextArea() const {
    return as<TextAreaElement>(Op::ElementAsTextArea, tag() == u"TEXTAREA");
}

std::shared_ptr<SelectElement> Element::asSelect() const {
    return as<SelectElement>(Op::ElementAsSelect, tag() == u"SELECT");
}

std::shared_ptr<OptionElement> Element::asOption() const {
    return as<OptionElement>(Op::ElementAsOption, tag() == u"OPTION");
}

std::shared_ptr<ImageElement> Element::asImage() const {
    return as<ImageElement>(Op::ElementAsImage, tag() == u"IMG");
}

std::shared_ptr<AreaElement> Element::asArea() const {
    return as<AreaElement>(Op::ElementAsArea, tag() == u"AREA");
}

std::shared_ptr<MapElement> Element::asMap() const {
    return as<MapElement>(Op::ElementAsMap, tag() == u"MAP");
}

std::shared_ptr<FontElement> Element::asFont() const {
    return as<FontElement>(Op::ElementAsFont, tag() == u"FONT");
}

std::shared_ptr<FrameElement> Element::asFrame() const {
    // Both tags share one view, so a caller that must tell them apart has to ask for tagName.
    return as<FrameElement>(Op::ElementAsFrame, tag() == u"FRAME" || tag() == u"IFRAME");
}

}  // namespace vl::html
