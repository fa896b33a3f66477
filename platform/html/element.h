// Elements of a page. An Element is a reference to one element of a parsed document: every
// accessor that yields an element, a collection or a style hands out a new reference (one live
// object), and two references to the same element compare equal with `sameAs`. A kind accessor
// (`asBody`, `asInput` ...) gives the element's view of that kind, or nothing when the element
// is of another kind, as the platform's QueryInterface would.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/html/faults.h"

namespace vl::html {

namespace detail {
class Tree;
}

class Document;
class ElementCollection;
class Style;
class Rect;
class Accessible;
class BodyElement;
class InputElement;
class TextAreaElement;
class SelectElement;
class OptionElement;
class ImageElement;
class AreaElement;
class MapElement;
class FontElement;
class FrameElement;

// getAttribute's answer: absent (monostate), text, or a number for the attributes that the
// platform reads as numbers (width, height, size, tabindex ...) when the value is an integer,
// and for any attribute a script set to a number.
using AttributeValue = std::variant<std::monostate, std::u16string, long>;

class Element {
public:
    Element(std::shared_ptr<detail::Tree> tree, std::uint32_t node);
    virtual ~Element() = default;

    std::optional<std::u16string> tagName() const;  // upper case: "P", "INPUT"
    std::optional<std::u16string> title() const;    // the title attribute, "" when absent
    // Names compared without regard to case.
    std::optional<AttributeValue> getAttribute(std::u16string_view name) const;
    // What a page's script does with `element.setAttribute(name, 3)`.
    void setAttribute(std::u16string_view name, long value);
    std::shared_ptr<Element> parentElement() const;  // null for the root element
    std::shared_ptr<ElementCollection> children() const;
    std::shared_ptr<ElementCollection> all() const;  // every element below, in document order
    std::optional<long> sourceIndex() const;         // index in the document's `all`
    // The element's text as the text stream reads it; for elements that are not shown (in the
    // head, inside a form control) their text with white space collapsed.
    std::optional<std::u16string> innerText() const;
    std::optional<std::u16string> outerText() const;
    std::optional<std::u16string> innerHTML() const;
    std::optional<std::u16string> outerHTML() const;
    std::shared_ptr<Style> style() const;  // every element has an inline style
    std::shared_ptr<Document> document() const;

    // Geometry (README.md, "Geometry"): the element's box in layout pixels of the client area,
    // and its box in the page (offsetLeft and offsetTop from the page's top-left corner). An
    // element that is not shown has an empty box at 0, 0.
    std::shared_ptr<Rect> getBoundingClientRect() const;
    std::optional<long> offsetLeft() const;
    std::optional<long> offsetTop() const;
    std::optional<long> offsetWidth() const;
    std::optional<long> offsetHeight() const;

    // The element's accessible object, which only equations have (equation.h).
    std::shared_ptr<Accessible> asAccessible() const;

    std::shared_ptr<BodyElement> asBody() const;
    std::shared_ptr<InputElement> asInput() const;        // any INPUT
    std::shared_ptr<InputElement> asInputButton() const;  // type button, submit, reset
    std::shared_ptr<InputElement> asInputText() const;    // text-like types (text, password ...)
    std::shared_ptr<InputElement> asInputImage() const;   // type image
    std::shared_ptr<TextAreaElement> asTextArea() const;
    std::shared_ptr<SelectElement> asSelect() const;
    std::shared_ptr<OptionElement> asOption() const;
    std::shared_ptr<ImageElement> asImage() const;
    std::shared_ptr<AreaElement> asArea() const;
    std::shared_ptr<MapElement> asMap() const;
    std::shared_ptr<FontElement> asFont() const;
    std::shared_ptr<FrameElement> asFrame() const;  // FRAME and IFRAME

    bool sameAs(const Element& other) const { return tree_ == other.tree_ && node_ == other.node_; }

    // For the module: the element's document tree and node.
    const std::shared_ptr<detail::Tree>& tree() const { return tree_; }
    std::uint32_t node() const { return node_; }

protected:
    template <class Kind>
    std::shared_ptr<Kind> as(Op op, bool isKind) const;
    std::u16string attributeText(std::u16string_view name) const;  // "" when absent
    std::u16string_view tag() const;

    std::shared_ptr<detail::Tree> tree_;
    std::uint32_t node_;

private:
    detail::LiveObject live_;
};

}  // namespace vl::html
