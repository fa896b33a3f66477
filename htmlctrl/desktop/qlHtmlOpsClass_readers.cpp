// Element text readers of qlHtmlOpsClass: whether an element has text of its own, alternative
// texts, titles, the text of form controls and the rectangle of an element.
#include "htmlctrl/contained.h"
#include "htmlctrl/qlDebugLogClass.h"
#include "htmlctrl/qlHtmlOpsClass.h"
#include "htmlctrl/string_functions.h"
#include "platform/base/text.h"

namespace vl::htmlctrl {
namespace {

constexpr long kDeepestTitledThing = 4;

using OptionalText = std::optional<std::u16string>;

// A text read contained: nothing when the call fails or raises.
template <class Call>
OptionalText ReadText(Call call) {
    return Contained(OptionalText(), call);
}

template <class Kind, class Call>
std::shared_ptr<Kind> KindOf(Call call) {
    return Contained(std::shared_ptr<Kind>(), call);
}

// The alternative text of an element of the kind `asKind` gives; nothing (traced) when the
// element is of another kind or its text cannot be read.
template <class Kind, class AsKind>
OptionalText AltTextOf(AsKind asKind, const char16_t* otherKind) {
    const auto element = KindOf<Kind>(asKind);
    if (!element) {
        traceError(otherKind);
        return std::nullopt;
    }
    auto alt = ReadText([&] { return element->alt(); });
    if (!alt) traceError(u"Failed getting alt text");
    return alt;
}

std::u16string Printable(std::u16string text) {
    keepPrintable(text);
    return text;
}

// Alternative text an image reads: neither empty nor one blank.
bool Speakable(const OptionalText& text) {
    return text && !text->empty() && *text != u" ";
}

}  // namespace

bool qlHtmlOpsClass::readChildren(const CollectionPtr& children, std::u16string& out,
                                  const char16_t* lengthFailure, const char16_t* itemFailure,
                                  const char16_t* readFailure, long mode) const {
    out.clear();
    const auto length = Contained(std::optional<long>(), [&]() -> std::optional<long> {
        return children ? children->length() : std::nullopt;
    });
    if (!length) {
        traceError(lengthFailure);
        return false;
    }
    for (long i = 0; i < *length; ++i) {
        const auto child = Contained(ElementPtr(), [&] { return children->item(i); });
        if (!child) {
            traceError(itemFailure);
            return false;
        }
        const auto text = mode == 0   ? m_helper.getInnerText(child)
                          : mode == 1 ? m_helper.getInnerHtml(child)
                                      : m_helper.getOuterHtml(child);
        if (!text) {
            traceError(readFailure);
            return false;
        }
        out += *text;
    }
    return true;
}

bool qlHtmlOpsClass::getChildText(const CollectionPtr& children, std::u16string& out) const {
    return readChildren(
        children, out, u"Failed getChildText: Unable to get element collection length",
        u"Failed getChildText: Failed getting IDispatch for element", u"get InnerText failed", 0);
}

bool qlHtmlOpsClass::getChildHtml(const CollectionPtr& children, std::u16string& out,
                                  long mode) const {
    return readChildren(children, out, u"Unable to get element collection length",
                        u"Failed getting IDispatch for element",
                        u"getChildHtml - inner/outerhtml failed", mode == 1 ? 1 : 2);
}

bool qlHtmlOpsClass::isValidElement(const ElementPtr& element) const {
    const auto children =
        Contained(CollectionPtr(), [&] { return element ? element->children() : nullptr; });
    if (!children) {
        traceError(u"isValidElement: failed get_children");
        return false;
    }
    const auto read = m_helper.getInnerText(element);
    if (!read) {
        traceError(u"isValidElement: failed innerText");
        return false;
    }
    const std::u16string& innerText = *read;
    // Every character above 32 counts, so text in any script is the element's own.
    if (Printable(innerText).empty()) return false;
    const auto count = Contained(std::optional<long>(), [&] { return children->length(); });
    if (!count) {
        traceError(u"Failed isValidElement: failed getting collection length");
        return false;
    }
    if (*count == 0) return true;
    std::u16string childText;
    if (!getChildText(children, childText)) return false;
    childText = Printable(std::move(childText));
    if (childText.empty()) return true;
    std::u16string childHtml;
    if (!m_helper.getInnerHtml(element)) {
        traceError(u"isValidElementDoWork - innerHtml failed");
        return false;
    }
    if (!getChildHtml(children, childHtml, 1)) return false;
    if (innerText != childText) return true;
    return text::Lower(childHtml) == text::Lower(innerText);
}

bool qlHtmlOpsClass::getImgAltText(const ElementPtr& element, std::u16string& out) const {
    out.clear();
    const auto alt = AltTextOf<html::ImageElement>(
        [&] { return element ? element->asImage() : nullptr; }, u"Getting ImgTag failed");
    if (!alt) return false;
    if (Speakable(alt)) {
        out = *alt;
        return true;
    }
    const ElementPtr parent = m_helper.getElementParent(element);
    if (!parent) return false;
    const auto title = ReadText([&] { return parent->title(); });
    if (!Speakable(title)) return false;
    out = *title;
    return true;
}

bool qlHtmlOpsClass::getElementTitle(const ElementPtr& element, std::u16string& out) const {
    const auto title = ReadText([&] { return element ? element->title() : std::nullopt; });
    if (!title || title->empty()) return false;
    out = *title;
    return true;
}

bool qlHtmlOpsClass::getTitledThingText(const ElementPtr& element, std::u16string& out,
                                        long depth) const {
    const ElementPtr parent = m_helper.getElementParent(element);
    const auto tag = parent ? m_helper.getTag(parent) : std::nullopt;
    if (!tag || !prefs().isListed(*tag, u"titledthings")) return false;
    if (getElementTitle(parent, out)) return true;
    if (depth >= kDeepestTitledThing) return false;
    return getTitledThingText(parent, out, depth + 1);
}

bool qlHtmlOpsClass::getAreaAltText(const ElementPtr& element, std::u16string& out) const {
    out.clear();
    const auto alt = AltTextOf<html::AreaElement>(
        [&] { return element ? element->asArea() : nullptr; }, u"Getting AreaElement failed");
    if (!alt) return false;
    out = *alt;
    return !out.empty();  // one blank is text here
}

bool qlHtmlOpsClass::getInputText(const ElementPtr& element, std::u16string& out, win::HWND window,
                                  long x, long y) const {
    out.clear();
    if (!element) return false;
    using Input = html::InputElement;
    if (const auto button = KindOf<Input>([&] { return element->asInputButton(); })) {
        const auto type = ReadText([&] { return button->type(); });
        if (!type || isProtectedInput(*type)) return false;
        const auto value = ReadText([&] { return button->value(); });
        if (!value) return false;
        out = *value;
        return true;
    }
    if (const auto field = KindOf<Input>([&] { return element->asInputText(); })) {
        const auto type = ReadText([&] { return field->type(); });
        if (!type || isProtectedInput(*type)) return false;
        if (const auto value = ReadText([&] { return field->value(); })) {
            out = *value;
            return true;
        }
    }
    if (const auto area = KindOf<html::TextAreaElement>([&] { return element->asTextArea(); })) {
        const auto value = ReadText([&] { return area->value(); });
        if (!value) return false;
        out = *value;
        return true;
    }
    if (const auto image = KindOf<Input>([&] { return element->asInputImage(); })) {
        const auto alt = ReadText([&] { return image->alt(); });
        if (!alt) return false;
        out = *alt;
        return true;
    }
    if (const auto input = KindOf<Input>([&] { return element->asInput(); })) {
        const auto type = ReadText([&] { return input->type(); });
        if (!type || !prefs().isListed(*type, u"speakableinputtypes") || isProtectedInput(*type))
            return false;
    }
    const auto tag = m_helper.getTag(element);
    std::u16string accessible;
    if (tag && prefs().isListed(*tag, u"inputs") && accTextFromPoint(window, x, y, accessible, 0)) {
        out = std::move(accessible);
        return true;
    }
    out.clear();
    return true;
}

bool qlHtmlOpsClass::getElementRect(const ElementPtr& element, qlRect& out) const {
    if (ElementBounds(m_helper, element, out)) return true;
    traceError(u"qlHtmlOpsClass::getElementRect - Failed getting boundingrect");
    return false;
}

}  // namespace vl::htmlctrl
