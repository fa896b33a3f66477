#include "htmlctrl/qlRangeHelperClass.h"

#include <optional>

#include "htmlctrl/contained.h"
#include "htmlctrl/qlDebugLogClass.h"
#include "htmlctrl/string_functions.h"
#include "platform/html/collection.h"

namespace vl::htmlctrl {
namespace {

// A move that must cover the full count.
bool MovedExactly(std::optional<long> moved, long n) {
    return moved && *moved == n;
}

// A reference the call finds, null when it finds none or raises.
template <class Call>
auto Find(Call call) -> decltype(call()) {
    return Contained(decltype(call()){}, call);
}

// A value output: set only when the call answers one.
template <class Out, class Call>
bool Take(Out& out, Call call) {
    return Contained(false, [&] {
        auto value = call();
        if (!value) return false;
        out = std::move(*value);
        return true;
    });
}

// A value the call answers, none when it answers none or raises.
template <class Call>
auto Read(Call call) -> decltype(call()) {
    return Contained(decltype(call()){}, call);
}

// An element text read with its trace lines around the copy ("before convert - n").
template <class Read>
bool ReadElementText(const ElementPtr& element, std::u16string& out, char16_t n, Read read) {
    return Contained(false, [&] {
        if (!element) return false;
        auto value = read(*element);
        if (!value) return false;
        const std::u16string number(1, n);
        trace(u"before convert - " + number);
        out = std::move(*value);
        trace(u"after convert - " + number);
        return true;
    });
}

}  // namespace

bool qlRangeHelperClass::selectRange(const RangePtr& range) const {
    return Contained(false, [&] { return range && range->select(); });
}

bool qlRangeHelperClass::collapseRange(const RangePtr& range, long toStart) const {
    return Contained(false, [&] { return range && range->collapse(toStart == 1); });
}

std::optional<std::u16string> qlRangeHelperClass::getHtml(const RangePtr& range) const {
    return Read([&]() -> std::optional<std::u16string> {
        if (!range) return std::nullopt;
        return range->htmlText();
    });
}

std::optional<std::u16string> qlRangeHelperClass::getText(const RangePtr& range) const {
    return Read([&]() -> std::optional<std::u16string> {
        if (!range) return std::nullopt;
        return range->text();
    });
}

bool qlRangeHelperClass::moveRangeByWord(const RangePtr& range, long n) const {
    return Contained(false, [&] { return range && MovedExactly(range->move(u"word", n), n); });
}

bool qlRangeHelperClass::moveRangeStartByWord(const RangePtr& range, long n, bool acceptAny) const {
    return Contained(false, [&] {
        if (!range) return false;
        const auto moved = range->moveStart(u"word", n);
        return moved && (acceptAny || *moved == n);
    });
}

bool qlRangeHelperClass::moveRangeStartByChar(const RangePtr& range, long n) const {
    return Contained(false,
                     [&] { return range && MovedExactly(range->moveStart(u"character", n), n); });
}

long qlRangeHelperClass::moveRangeStartByCharCount(const RangePtr& range, long n) const {
    return Contained(0L, [&] {
        if (!range) return 0L;
        return range->moveStart(u"character", n).value_or(0L);
    });
}

bool qlRangeHelperClass::moveRangeEndByWord(const RangePtr& range, long n, bool acceptAny) const {
    return Contained(false, [&] {
        if (!range) return false;
        const auto moved = range->moveEnd(u"word", n);
        return moved && (acceptAny || *moved == n);
    });
}

std::optional<long> qlRangeHelperClass::moveRangeStartByWordCount(const RangePtr& range,
                                                                  long n) const {
    return Contained(std::optional<long>(), [&]() -> std::optional<long> {
        if (!range) return std::nullopt;
        return range->moveStart(u"word", n);
    });
}

bool qlRangeHelperClass::moveRangeEndBySentence(const RangePtr& range, long n) const {
    return Contained(false,
                     [&] { return range && MovedExactly(range->moveEnd(u"sentence", n), n); });
}

bool qlRangeHelperClass::moveRangeStartBySentence(const RangePtr& range, long n) const {
    return Contained(false,
                     [&] { return range && MovedExactly(range->moveStart(u"sentence", n), n); });
}

bool qlRangeHelperClass::moveRangeEndByChar(const RangePtr& range, long n) const {
    return Contained(false, [&] { return range && range->moveEnd(u"character", n).has_value(); });
}

bool qlRangeHelperClass::setRangeEndPoint(const RangePtr& range, std::u16string_view how,
                                          const RangePtr& other) const {
    return Contained(false, [&] { return range && other && range->setEndPoint(how, *other); });
}

bool qlRangeHelperClass::expandRange(const RangePtr& range, std::u16string_view unit) const {
    return Contained(false, [&] { return range && range->expand(unit).value_or(false); });
}

RangePtr qlRangeHelperClass::duplicateRange(const RangePtr& range) const {
    return Find([&] { return range ? range->duplicate() : nullptr; });
}

ElementPtr qlRangeHelperClass::getRangeParent(const RangePtr& range) const {
    return Find([&] { return range ? range->parentElement() : nullptr; });
}

bool qlRangeHelperClass::isInRange(const RangePtr& outer, const RangePtr& inner) const {
    return Contained(false,
                     [&] { return outer && inner && outer->inRange(*inner).value_or(false); });
}

std::optional<long> qlRangeHelperClass::compareRangeEndPoints(const RangePtr& range,
                                                              const RangePtr& other,
                                                              std::u16string_view how) const {
    return Contained(std::optional<long>(), [&]() -> std::optional<long> {
        if (!range || !other) return std::nullopt;
        return range->compareEndPoints(how, *other);
    });
}

std::optional<qlRangeHelperClass::RangeMetrics> qlRangeHelperClass::getRangeMetrics(
    const RangePtr& range, bool withBounding) const {
    if (!range) return std::nullopt;
    RangeMetrics metrics;
    metrics.rects = Find([&] { return range->getClientRects(); });
    if (!metrics.rects || !Take(metrics.offsetLeft, [&] { return range->offsetLeft(); }) ||
        !Take(metrics.offsetTop, [&] { return range->offsetTop(); }) ||
        !Take(metrics.count, [&] { return metrics.rects->length(); }))
        return std::nullopt;
    if (withBounding) {
        long width = 0, height = 0;
        Take(metrics.boundingLeft, [&] { return range->boundingLeft(); });
        Take(metrics.boundingTop, [&] { return range->boundingTop(); });
        Take(width, [&] { return range->boundingWidth(); });
        Take(height, [&] { return range->boundingHeight(); });
        metrics.boundingRight = metrics.boundingLeft + width;
        metrics.boundingBottom = metrics.boundingTop + height;
    }
    return metrics;
}

bool qlRangeHelperClass::getTag(const ElementPtr& element, std::u16string& out) const {
    return element && Take(out, [&] { return element->tagName(); });
}

bool qlRangeHelperClass::getInnerText(const ElementPtr& element, std::u16string& out) const {
    return ReadElementText(element, out, u'1',
                           [](const html::Element& e) { return e.innerText(); });
}

bool qlRangeHelperClass::getInnerHtml(const ElementPtr& element, std::u16string& out) const {
    return ReadElementText(element, out, u'2',
                           [](const html::Element& e) { return e.innerHTML(); });
}

bool qlRangeHelperClass::getOuterText(const ElementPtr& element, std::u16string& out) const {
    return ReadElementText(element, out, u'3',
                           [](const html::Element& e) { return e.outerText(); });
}

bool qlRangeHelperClass::getOuterHtml(const ElementPtr& element, std::u16string& out) const {
    return ReadElementText(element, out, u'4',
                           [](const html::Element& e) { return e.outerHTML(); });
}

bool qlRangeHelperClass::getAttributeText(const ElementPtr& element, std::u16string_view name,
                                          std::u16string& out) const {
    out.clear();
    return Contained(false, [&] {
        if (!element) return false;
        const auto value = element->getAttribute(name);
        if (!value) return false;
        // A number (chunk=1 read as a number, or one a script set) is its decimal text.
        if (const auto* number = std::get_if<long>(&*value)) {
            const auto digits = std::to_string(*number);
            out.assign(digits.begin(), digits.end());
            return true;
        }
        if (!std::holds_alternative<std::u16string>(*value)) return false;
        out = trimBlanks(std::get<std::u16string>(*value));
        return true;
    });
}

ElementPtr qlRangeHelperClass::getElementParent(const ElementPtr& element) const {
    return Find([&] { return element ? element->parentElement() : nullptr; });
}

std::optional<long> qlRangeHelperClass::getChildCount(const ElementPtr& element) const {
    return Contained(std::optional<long>(), [&]() -> std::optional<long> {
        if (!element) return std::nullopt;
        const auto children = element->children();
        if (!children) return std::nullopt;
        return children->length();
    });
}

DocumentPtr qlRangeHelperClass::getDocFromElement(const ElementPtr& element) const {
    return Find([&] { return element ? element->document() : nullptr; });
}

bool qlRangeHelperClass::getDocumentURL(const DocumentPtr& document, std::u16string& out) const {
    return document && Take(out, [&] { return document->url(); });
}

ElementPtr qlRangeHelperClass::getBody(const DocumentPtr& document) const {
    return Find([&] { return document ? document->body() : nullptr; });
}

BodyPtr qlRangeHelperClass::getBodyElement(const ElementPtr& element) const {
    return Find([&] { return element ? element->asBody() : nullptr; });
}

RangePtr qlRangeHelperClass::createBodyRange(const BodyPtr& body) const {
    return Find([&] { return body ? body->createTextRange() : nullptr; });
}

RangePtr qlRangeHelperClass::getBodyRange(const DocumentPtr& document) const {
    const ElementPtr body = getBody(document);
    if (!body) return nullptr;
    const BodyPtr bodyElement = getBodyElement(body);
    if (!bodyElement) return nullptr;
    return createBodyRange(bodyElement);
}

RangePtr qlRangeHelperClass::getElementRange(const ElementPtr& element) const {
    const DocumentPtr document = getDocFromElement(element);
    if (!document) return nullptr;
    const RangePtr body = getBodyRange(document);
    if (!body) return nullptr;
    const bool placed = Contained(false, [&] { return body->moveToElementText(*element); });
    return placed ? duplicateRange(body) : nullptr;
}

RangePtr qlRangeHelperClass::getElementRangePadded(const ElementPtr& element) const {
    const DocumentPtr document = getDocFromElement(element);
    if (!document) return nullptr;
    const RangePtr range = getBodyRange(document);
    if (!range) return nullptr;
    if (!Contained(false, [&] { return range->moveToElementText(*element); })) return nullptr;
    moveRangeStartByChar(range, -1);  // the page may have no character there
    moveRangeEndByChar(range, 1);
    return range;
}

RectPtr qlRangeHelperClass::getBoundingRect(const ElementPtr& element) const {
    return Find([&] { return element ? element->getBoundingClientRect() : nullptr; });
}

BrowserPtr qlRangeHelperClass::getWebBrowser(const EmbeddedPtr& object) const {
    return Find([&] { return object ? object->asWebBrowser() : nullptr; });
}

DocumentPtr qlRangeHelperClass::getDocFromBrowser(const BrowserPtr& browser) const {
    return Find([&] { return browser ? browser->Document() : nullptr; });
}

}  // namespace vl::htmlctrl
