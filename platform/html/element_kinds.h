// The element kinds that readers of a page ask for: the body (which makes text ranges), form
// controls, images, image maps, FONT elements and frames. Each is an Element reference with the
// members of that kind.
#pragma once

#include "platform/html/element.h"

namespace vl::html {

class TextRange;
class ControlRange;
class WebBrowser;

class BodyElement : public Element {
public:
    using Element::Element;
    std::shared_ptr<TextRange> createTextRange() const;  // over the whole text stream
    std::shared_ptr<ControlRange> createControlRange() const;
};

class InputElement : public Element {
public:
    using Element::Element;
    std::optional<std::u16string> type() const;  // lower case; "text" when absent or unknown
    std::optional<std::u16string> value() const;
    std::optional<std::u16string> alt() const;
};

class TextAreaElement : public Element {
public:
    using Element::Element;
    std::optional<std::u16string> value() const;
};

class SelectElement : public Element {
public:
    using Element::Element;
    // The first option marked selected; else 0 for a drop-down list with options; else -1.
    std::optional<long> selectedIndex() const;
    std::optional<long> length() const;               // number of options
    std::shared_ptr<Element> item(long index) const;  // the option, null outside the list
};

class OptionElement : public Element {
public:
    using Element::Element;
    std::optional<std::u16string> text() const;  // white space collapsed and trimmed
    std::optional<std::u16string> value() const;
    std::optional<bool> selected() const;
};

class ImageElement : public Element {
public:
    using Element::Element;
    std::optional<std::u16string> alt() const;
    std::optional<std::u16string> src() const;
};

class AreaElement : public Element {
public:
    using Element::Element;
    std::optional<std::u16string> alt() const;
    std::optional<std::u16string> href() const;
};

class MapElement : public Element {
public:
    using Element::Element;
    std::optional<std::u16string> name() const;
    std::shared_ptr<ElementCollection> areas() const;
};

class FontElement : public Element {
public:
    using Element::Element;
    std::optional<std::u16string> color() const;
    bool setColor(std::u16string_view color);  // "" removes the colour
};

class FrameElement : public Element {
public:
    using Element::Element;
    std::optional<std::u16string> src() const;
    std::optional<std::u16string> name() const;
    // The browser that shows the frame's page, as the frame element's browser interface.
    std::shared_ptr<WebBrowser> browser() const;
};

}  // namespace vl::html
