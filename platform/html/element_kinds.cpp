/*
 * Answers what the views of particular element kinds offer beyond Element: form values, options,
 * image and map attributes, ranges over the page and a frame's browser. Most answers come straight
 * from the node's attributes in the shared tree. What a SELECT and its OPTIONs say of the choice
 * rests on the same two helpers, SelectOptions and SelectedIndex, so that both sides agree. As in
 * Element, each accessor asks Faulted before it reads.
 */
#include "platform/html/element_kinds.h"

#include "platform/html/collection.h"
#include "platform/html/node_text.h"
#include "platform/html/text_range.h"
#include "platform/html/tree.h"
#include "platform/html/web_browser.h"

namespace vl::html {
namespace {

using detail::Faulted;

// Climbs from the option's parent to the nearest SELECT, so an option inside a group is found as
// well. The walk ends with kNoNode when no ancestor is a SELECT.
std::uint32_t SelectAround(const detail::Tree& tree, std::uint32_t option) {
    for (auto id = tree.parentOf(option); id != detail::kNoNode; id = tree.parentOf(id))
        if (tree.node(id).tag == u"SELECT") return id;
    return detail::kNoNode;
}

}  // namespace

std::shared_ptr<TextRange> BodyElement::createTextRange() const {
    if (Faulted(Op::BodyCreateTextRange)) return nullptr;
    // The range covers the whole text stream, from 0 to its size, and not a part worked out from
    // this node.
    return std::make_shared<TextRange>(tree_, 0, tree_->stream().size());
}

std::shared_ptr<ControlRange> BodyElement::createControlRange() const {
    if (Faulted(Op::BodyCreateControlRange)) return nullptr;
    // No element is passed, unlike in Selection::createRange, which hands over the selected
    // control.
    return std::make_shared<ControlRange>(tree_);
}

std::optional<std::u16string> InputElement::type() const {
    if (Faulted(Op::InputType)) return std::nullopt;
    return detail::InputType(*tree_, node_);
}

std::optional<std::u16string> InputElement::value() const {
    if (Faulted(Op::InputValue)) return std::nullopt;
    return attributeText(u"value");
}

std::optional<std::u16string> InputElement::alt() const {
    if (Faulted(Op::InputAlt)) return std::nullopt;
    return attributeText(u"alt");
}

std::optional<std::u16string> TextAreaElement::value() const {
    if (Faulted(Op::TextAreaValue)) return std::nullopt;
    // The text is not collapsed as an option's is, because blanks and line breaks belong to what a
    // text area holds.
    return detail::RawText(*tree_, node_);
}

std::optional<long> SelectElement::selectedIndex() const {
    if (Faulted(Op::SelectSelectedIndex)) return std::nullopt;
    return detail::SelectedIndex(*tree_, node_);
}

std::optional<long> SelectElement::length() const {
    if (Faulted(Op::SelectLength)) return std::nullopt;
    return long(detail::SelectOptions(*tree_, node_).size());
}

std::shared_ptr<Element> SelectElement::item(long index) const {
    if (Faulted(Op::SelectItem)) return nullptr;
    const auto options = detail::SelectOptions(*tree_, node_);
    // The sign is tested before the cast, since -1 as a size_t would be a huge number. With three
    // options, 0 to 2 give an element and 3 gives null.
    if (index < 0 || std::size_t(index) >= options.size()) return nullptr;
    return std::make_shared<Element>(tree_, options[std::size_t(index)]);
}

std::optional<std::u16string> OptionElement::text() const {
    if (Faulted(Op::OptionText)) return std::nullopt;
    return detail::CollapsedText(*tree_, node_);
}

std::optional<std::u16string> OptionElement::value() const {
    if (Faulted(Op::OptionValue)) return std::nullopt;
    // An attribute that is present wins even when empty: value="" gives "", and only an option
    // without the attribute falls back to its text.
    if (const auto* value = tree_->attribute(node_, u"value")) return *value;
    return detail::CollapsedText(*tree_, node_);
}

std::optional<bool> OptionElement::selected() const {
    if (Faulted(Op::OptionSelected)) return std::nullopt;
    const auto select = SelectAround(*tree_, node_);
    // Outside a SELECT there is no choice to consult, so the option's own attribute decides.
    if (select == detail::kNoNode) return tree_->attribute(node_, u"selected") != nullptr;
    const long index = detail::SelectedIndex(*tree_, select);
    const auto options = detail::SelectOptions(*tree_, select);
    // Inside a SELECT its index decides and not the option's attribute: with index 2, only the
    // third option answers true. The index can be negative, and the test must come first to keep
    // it from being used as a subscript.
    return index >= 0 && options[std::size_t(index)] == node_;
}

std::optional<std::u16string> ImageElement::alt() const {
    if (Faulted(Op::ImageAlt)) return std::nullopt;
    return attributeText(u"alt");
}

std::optional<std::u16string> ImageElement::src() const {
    if (Faulted(Op::ImageSrc)) return std::nullopt;
    return attributeText(u"src");
}

std::optional<std::u16string> AreaElement::alt() const {
    if (Faulted(Op::AreaAlt)) return std::nullopt;
    return attributeText(u"alt");
}

std::optional<std::u16string> AreaElement::href() const {
    if (Faulted(Op::AreaHref)) return std::nullopt;
    return attributeText(u"href");
}

std::optional<std::u16string> MapElement::name() const {
    if (Faulted(Op::MapName)) return std::nullopt;
    return attributeText(u"name");
}

std::shared_ptr<ElementCollection> MapElement::areas() const {
    if (Faulted(Op::MapAreas)) return nullptr;
    // Areas are gathered at any depth below the map, not just among its children.
    auto areas = tree_->descendants(node_, u"AREA");
    return std::make_shared<ElementCollection>(tree_, std::move(areas));
}

std::optional<std::u16string> FontElement::color() const {
    if (Faulted(Op::FontColor)) return std::nullopt;
    return attributeText(u"color");
}

bool FontElement::setColor(std::u16string_view color) {
    if (Faulted(Op::FontSetColor)) return false;
    // An empty color takes the attribute away, so getAttribute then reports it absent, while
    // color() gives "". The call answers true even if there was nothing to remove; false means a
    // fault.
    if (color.empty())
        tree_->removeAttribute(node_, u"color");
    else
        tree_->setAttribute(node_, u"color", std::u16string(color));
    return true;
}

std::optional<std::u16string> FrameElement::src() const {
    if (Faulted(Op::FrameSrc)) return std::nullopt;
    return attributeText(u"src");
}

std::optional<std::u16string> FrameElement::name() const {
    if (Faulted(Op::FrameName)) return std::nullopt;
    return attributeText(u"name");
}

std::shared_ptr<WebBrowser> FrameElement::browser() const {
    if (Faulted(Op::FrameBrowser)) return nullptr;
    std::lock_guard lock(tree_->sharedStateMutex);
    // The embedding is matched by node number, and one that has no browser is passed over. A frame
    // without a browser therefore gives null, as a fault does. The lock keeps the list steady
    // during the search.
    for (const auto& e : tree_->embeddings)
        if (e.element == node_ && e.browser) return std::make_shared<WebBrowser>(e.browser);
    return nullptr;
}

}  // namespace vl::html
