/*
 * Wraps calls on text ranges, elements, documents and browsers so that a missing object, a missing
 * answer or a raised error comes back as null, empty, false or 0. The calls into the page run
 * inside Contained, directly or through Ask, Take and ReadElementText, with the fallback answer
 * given up front. Longer operations are chains of the small helpers, as from an element to its
 * document, its body, a range over that body and then the element's text. Nothing is kept between
 * calls, so the order in which callers use the helpers matters only through the ranges they move.
 */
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
    // Tests that there is an answer before reading it. Asked for 3 words and moved 2, the result
    // is false, yet the range has already moved; nothing here puts it back.
    return moved && *moved == n;
}

// What the call answers, a reference or an optional value; empty when it raises.
template <class Call>
auto Ask(Call call) -> decltype(call()) {
    // The fallback is a value-initialised result of the call's own type: a null reference, or an
    // optional without a value. The call must therefore return a type whose empty state means no
    // answer.
    return Contained(decltype(call()){}, call);
}

// A value output: set only when the call answers one.
template <class Out, class Call>
bool Take(Out& out, Call call) {
    // When the call answers nothing or raises, out keeps what it held before. getRangeMetrics
    // relies on this for its bounding values, which start at 0.
    return Contained(false, [&] {
        auto value = call();
        if (!value) return false;
        out = std::move(*value);
        return true;
    });
}

// An element text read with its trace lines around the copy ("before convert - n").
template <class ReadText>
std::optional<std::u16string> ReadElementText(const ElementPtr& element, char16_t n,
                                              ReadText read) {
    return Contained(std::optional<std::u16string>(), [&]() -> std::optional<std::u16string> {
        if (!element) return std::nullopt;
        // The read comes before the first trace line, so a missing element or an empty answer
        // leaves no trace at all. A "before" line without its "after" line places a failure in the
        // step between them.
        auto value = read(*element);
        if (!value) return std::nullopt;
        const std::u16string number(1, n);
        trace(u"before convert - " + number);
        std::optional<std::u16string> out = std::move(*value);
        trace(u"after convert - " + number);
        return out;
    });
}

}  // namespace

bool qlRangeHelperClass::selectRange(const RangePtr& range) const {
    return Contained(false, [&] { return range && range->select(); });
}

bool qlRangeHelperClass::collapseRange(const RangePtr& range, long toStart) const {
    // Just the value 1 means the start; 0, 2 and -1 all collapse to the end.
    return Contained(false, [&] { return range && range->collapse(toStart == 1); });
}

std::optional<std::u16string> qlRangeHelperClass::getHtml(const RangePtr& range) const {
    // The return type is spelled out because the two returns have different types, nullopt and the
    // model's answer, and Ask takes its fallback from it.
    return Ask([&]() -> std::optional<std::u16string> {
        if (!range) return std::nullopt;
        return range->htmlText();
    });
}

std::optional<std::u16string> qlRangeHelperClass::getText(const RangePtr& range) const {
    return Ask([&]() -> std::optional<std::u16string> {
        if (!range) return std::nullopt;
        return range->text();
    });
}

bool qlRangeHelperClass::moveRangeByWord(const RangePtr& range, long n) const {
    // The count is compared with its sign, so a backward move succeeds when the model reports the
    // same negative number.
    return Contained(false, [&] { return range && MovedExactly(range->move(u"word", n), n); });
}

bool qlRangeHelperClass::moveRangeStartByWord(const RangePtr& range, long n, bool acceptAny) const {
    return Contained(false, [&] {
        if (!range) return false;
        const auto moved = range->moveStart(u"word", n);
        // An answer is needed in either case; acceptAny just drops the comparison. With n = 5 and
        // 2 words moved, the result is true with acceptAny and false without it, and even a move
        // of 0 is accepted.
        return moved && (acceptAny || *moved == n);
    });
}

bool qlRangeHelperClass::moveRangeStartByChar(const RangePtr& range, long n) const {
    return Contained(false,
                     [&] { return range && MovedExactly(range->moveStart(u"character", n), n); });
}

// 0 can mean that the start could not move, that the range is missing or that the call failed.
// Callers who must tell these apart need an optional answer, as moveRangeStartByWordCount gives
// for words.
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
        // Same rule as for the start: a short move counts as success only with acceptAny, but no
        // answer is a failure either way.
        return moved && (acceptAny || *moved == n);
    });
}

std::optional<long> qlRangeHelperClass::moveRangeStartByWordCount(const RangePtr& range,
                                                                  long n) const {
    return Contained(std::optional<long>(), [&]() -> std::optional<long> {
        if (!range) return std::nullopt;
        // The model's answer is passed on as it is, so 0 words moved stays distinct from an empty
        // result.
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
    // Asks whether there was an answer, not how far the end went, so a move of 0 at the end of the
    // page is still true. moveRangeStartByChar is stricter and wants the full count.
    return Contained(false, [&] { return range && range->moveEnd(u"character", n).has_value(); });
}

bool qlRangeHelperClass::setRangeEndPoint(const RangePtr& range, std::u16string_view how,
                                          const RangePtr& other) const {
    // Both ranges are tested before other is dereferenced; the range that may change is the first
    // one.
    return Contained(false, [&] { return range && other && range->setEndPoint(how, *other); });
}

bool qlRangeHelperClass::expandRange(const RangePtr& range, std::u16string_view unit) const {
    // No answer is folded into false, so a caller cannot tell a range that did not expand from a
    // call that failed.
    return Contained(false, [&] { return range && range->expand(unit).value_or(false); });
}

RangePtr qlRangeHelperClass::duplicateRange(const RangePtr& range) const {
    // The copy can be moved without moving the range it came from. Null comes back for a null
    // range as well as for a failed call.
    return Ask([&] { return range ? range->duplicate() : nullptr; });
}

ElementPtr qlRangeHelperClass::getRangeParent(const RangePtr& range) const {
    return Ask([&] { return range ? range->parentElement() : nullptr; });
}

bool qlRangeHelperClass::isInRange(const RangePtr& outer, const RangePtr& inner) const {
    // False also covers a missing range and a missing answer, so it does not prove that inner lies
    // outside outer.
    return Contained(false,
                     [&] { return outer && inner && outer->inRange(*inner).value_or(false); });
}

std::optional<long> qlRangeHelperClass::compareRangeEndPoints(const RangePtr& range,
                                                              const RangePtr& other,
                                                              std::u16string_view how) const {
    // Stays an optional because 0 is a real answer, equal end points, and must not be confused
    // with a failure.
    return Contained(std::optional<long>(), [&]() -> std::optional<long> {
        if (!range || !other) return std::nullopt;
        return range->compareEndPoints(how, *other);
    });
}

std::optional<qlRangeHelperClass::RangeMetrics> qlRangeHelperClass::getRangeMetrics(
    const RangePtr& range, bool withBounding) const {
    // Checked once here, since the calls below use range without testing it again.
    if (!range) return std::nullopt;
    RangeMetrics metrics;
    metrics.rects = Ask([&] { return range->getClientRects(); });
    // The rectangles, both offsets and the count are required, and the first one missing ends the
    // work with an empty result. The count is read from the rectangles, so they must be fetched
    // and tested first.
    if (!metrics.rects || !Take(metrics.offsetLeft, [&] { return range->offsetLeft(); }) ||
        !Take(metrics.offsetTop, [&] { return range->offsetTop(); }) ||
        !Take(metrics.count, [&] { return metrics.rects->length(); }))
        return std::nullopt;
    if (withBounding) {
        // Both start at 0 because their reads may fail unnoticed. With left 10 and width 30 the
        // right edge is 40; if the width is not answered it is 10, the same as the left edge.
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

std::optional<std::u16string> qlRangeHelperClass::getTag(const ElementPtr& element) const {
    return Ask([&]() -> std::optional<std::u16string> {
        if (!element) return std::nullopt;
        return element->tagName();
    });
}

std::optional<std::u16string> qlRangeHelperClass::getInnerText(const ElementPtr& element) const {
    // The digit goes into the trace lines and tells which of the four text readers wrote them: 1
    // and 2 for the inner text and HTML, 3 and 4 for the outer.
    return ReadElementText(element, u'1', [](const html::Element& e) { return e.innerText(); });
}

std::optional<std::u16string> qlRangeHelperClass::getInnerHtml(const ElementPtr& element) const {
    return ReadElementText(element, u'2', [](const html::Element& e) { return e.innerHTML(); });
}

std::optional<std::u16string> qlRangeHelperClass::getOuterText(const ElementPtr& element) const {
    return ReadElementText(element, u'3', [](const html::Element& e) { return e.outerText(); });
}

std::optional<std::u16string> qlRangeHelperClass::getOuterHtml(const ElementPtr& element) const {
    return ReadElementText(element, u'4', [](const html::Element& e) { return e.outerHTML(); });
}

std::optional<std::u16string> qlRangeHelperClass::getAttributeText(const ElementPtr& element,
                                                                   std::u16string_view name) const {
    return Ask([&]() -> std::optional<std::u16string> {
        if (!element) return std::nullopt;
        const auto value = element->getAttribute(name);
        if (!value) return std::nullopt;
        // A number (chunk=1 read as a number, or one a script set) is its decimal text.
        if (const auto* number = std::get_if<long>(&*value)) {
            const auto digits = std::to_string(*number);
            // to_string yields only ASCII digits and perhaps a minus sign, so widening char by
            // char gives the right UTF-16 text; -12 becomes "-12".
            return std::u16string(digits.begin(), digits.end());
        }
        // An attribute value that is neither a number nor a string is reported as none, the same
        // as an absent attribute.
        if (!std::holds_alternative<std::u16string>(*value)) return std::nullopt;
        // Builds a string of its own, since value ends with this lambda. A string of nothing but
        // blanks gives an empty text, which is still an answer and not none.
        return std::u16string(trimBlanks(std::get<std::u16string>(*value)));
    });
}

ElementPtr qlRangeHelperClass::getElementParent(const ElementPtr& element) const {
    return Ask([&] { return element ? element->parentElement() : nullptr; });
}

std::optional<long> qlRangeHelperClass::getChildCount(const ElementPtr& element) const {
    return Contained(std::optional<long>(), [&]() -> std::optional<long> {
        if (!element) return std::nullopt;
        const auto children = element->children();
        // Without a collection the result is empty; an element that merely has no children answers
        // through length() instead.
        if (!children) return std::nullopt;
        return children->length();
    });
}

DocumentPtr qlRangeHelperClass::getDocFromElement(const ElementPtr& element) const {
    return Ask([&] { return element ? element->document() : nullptr; });
}

std::optional<std::u16string> qlRangeHelperClass::getDocumentURL(
    const DocumentPtr& document) const {
    return Ask([&]() -> std::optional<std::u16string> {
        if (!document) return std::nullopt;
        return document->url();
    });
}

ElementPtr qlRangeHelperClass::getBody(const DocumentPtr& document) const {
    return Ask([&] { return document ? document->body() : nullptr; });
}

BodyPtr qlRangeHelperClass::getBodyElement(const ElementPtr& element) const {
    // Null for an element that is not a BODY, so a page whose body is of another kind ends the
    // chain in getBodyRange here.
    return Ask([&] { return element ? element->asBody() : nullptr; });
}

RangePtr qlRangeHelperClass::createBodyRange(const BodyPtr& body) const {
    return Ask([&] { return body ? body->createTextRange() : nullptr; });
}

// Goes from document to body element to its BODY form to a new range. The first step without a
// result ends the chain, and the caller sees null without learning which step it was.
RangePtr qlRangeHelperClass::getBodyRange(const DocumentPtr& document) const {
    const ElementPtr body = getBody(document);
    if (!body) return nullptr;
    const BodyPtr bodyElement = getBodyElement(body);
    if (!bodyElement) return nullptr;
    return createBodyRange(bodyElement);
}

// A range of the element's page moved onto the element's text; null when a step fails.
RangePtr qlRangeHelperClass::bodyRangeOver(const ElementPtr& element) const {
    const DocumentPtr document = getDocFromElement(element);
    const RangePtr range = document ? getBodyRange(document) : nullptr;
    // element can be dereferenced here because a null one would have given no document and so no
    // range. A failed move gives null, so callers never get a range that still covers the whole
    // body.
    if (!range || !Contained(false, [&] { return range->moveToElementText(*element); }))
        return nullptr;
    return range;
}

RangePtr qlRangeHelperClass::getElementRange(const ElementPtr& element) const {
    const RangePtr body = bodyRangeOver(element);
    // Returns a copy of the positioned range; if the copying fails the result is null, even though
    // the positioning worked.
    return body ? duplicateRange(body) : nullptr;
}

RangePtr qlRangeHelperClass::getElementRangePadded(const ElementPtr& element) const {
    const RangePtr range = bodyRangeOver(element);
    if (!range) return nullptr;
    // The results of both moves are ignored on purpose, so an element at an edge of the page still
    // gets its range, widened on the other side only. For "abc" within "xabcy" the range becomes
    // "xabcy"; with nothing before it, "abcy".
    moveRangeStartByChar(range, -1);  // the page may have no character there
    moveRangeEndByChar(range, 1);
    return range;
}

RectPtr qlRangeHelperClass::getBoundingRect(const ElementPtr& element) const {
    return Ask([&] { return element ? element->getBoundingClientRect() : nullptr; });
}

BrowserPtr qlRangeHelperClass::getWebBrowser(const EmbeddedPtr& object) const {
    // Null covers both a missing object and an embedded object that offers no browser.
    return Ask([&] { return object ? object->asWebBrowser() : nullptr; });
}

DocumentPtr qlRangeHelperClass::getDocFromBrowser(const BrowserPtr& browser) const {
    // Null can also mean that the browser has no document to give, so callers test the result
    // before going on to getBody or getDocumentURL, or let those answer null or empty in turn.
    return Ask([&] { return browser ? browser->Document() : nullptr; });
}

}  // namespace vl::htmlctrl
