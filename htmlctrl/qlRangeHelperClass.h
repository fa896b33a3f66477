// qlRangeHelperClass: the control's helper operations on text ranges, elements and documents.
//
// Each helper makes one or a few calls into the page's document model and answers as the model
// does: a helper that finds a page object returns its reference, null when there is none; one
// that reads a text or a number returns it as an optional, empty when there is none; one that
// acts answers true or false. A failed call, a missing input object and an error raised by a
// call all answer null, empty or false (0 for moveRangeStartByCharCount), so callers see no
// document errors and write their own trace lines. Helpers keep no references: what they are
// given is theirs only for the call. The object has no state; it is embedded wherever helpers
// are needed.
//
// Units are "character", "word" and "sentence"; end points "StartToStart", "StartToEnd",
// "EndToStart" and "EndToEnd". A move "made exactly" succeeds only when the document moved the
// full count.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "htmlctrl/document_types.h"

namespace vl::htmlctrl {

class qlRangeHelperClass {
public:
    // Text ranges.
    bool selectRange(const RangePtr& range) const;
    // To the start only when toStart is 1; any other value collapses to the end.
    bool collapseRange(const RangePtr& range, long toStart) const;
    std::optional<std::u16string> getHtml(const RangePtr& range) const;
    std::optional<std::u16string> getText(const RangePtr& range) const;
    bool moveRangeByWord(const RangePtr& range, long n) const;  // exactly
    // Exactly, or any count when acceptAny.
    bool moveRangeStartByWord(const RangePtr& range, long n, bool acceptAny = false) const;
    bool moveRangeStartByChar(const RangePtr& range, long n) const;       // exactly
    long moveRangeStartByCharCount(const RangePtr& range, long n) const;  // moved; 0 on failure
    // Exactly, or any count when acceptAny (reaching an end of the page is then no failure).
    bool moveRangeEndByWord(const RangePtr& range, long n, bool acceptAny = false) const;
    // The number of words the start moved; none only when the call failed.
    std::optional<long> moveRangeStartByWordCount(const RangePtr& range, long n) const;
    bool moveRangeEndBySentence(const RangePtr& range, long n) const;    // exactly
    bool moveRangeStartBySentence(const RangePtr& range, long n) const;  // exactly
    bool moveRangeEndByChar(const RangePtr& range, long n) const;  // any count; false on failure
    bool setRangeEndPoint(const RangePtr& range, std::u16string_view how,
                          const RangePtr& other) const;
    bool expandRange(const RangePtr& range, std::u16string_view unit) const;  // true: expanded
    RangePtr duplicateRange(const RangePtr& range) const;
    ElementPtr getRangeParent(const RangePtr& range) const;
    bool isInRange(const RangePtr& outer, const RangePtr& inner) const;
    // -1, 0 or 1 as range's end point lies before, at or after the other's.
    std::optional<long> compareRangeEndPoints(const RangePtr& range, const RangePtr& other,
                                              std::u16string_view how) const;

    // The range's metrics: its client rectangles and their count, its offset, and its bounding
    // rectangle (left, top, left + width, top + height) when asked for; the bounding reads are
    // not checked.
    struct RangeMetrics {
        RectsPtr rects;
        long count = 0;
        long offsetLeft = 0, offsetTop = 0;
        long boundingLeft = 0, boundingTop = 0, boundingRight = 0, boundingBottom = 0;
    };
    std::optional<RangeMetrics> getRangeMetrics(const RangePtr& range, bool withBounding) const;

    // Elements and documents.
    std::optional<std::u16string> getTag(const ElementPtr& element) const;
    std::optional<std::u16string> getInnerText(const ElementPtr& element) const;
    std::optional<std::u16string> getInnerHtml(const ElementPtr& element) const;
    std::optional<std::u16string> getOuterText(const ElementPtr& element) const;
    std::optional<std::u16string> getOuterHtml(const ElementPtr& element) const;
    // The attribute's text, trimmed at both ends, or a number's decimal text; none when absent.
    std::optional<std::u16string> getAttributeText(const ElementPtr& element,
                                                   std::u16string_view name) const;
    ElementPtr getElementParent(const ElementPtr& element) const;
    std::optional<long> getChildCount(const ElementPtr& element) const;
    DocumentPtr getDocFromElement(const ElementPtr& element) const;
    std::optional<std::u16string> getDocumentURL(const DocumentPtr& document) const;
    ElementPtr getBody(const DocumentPtr& document) const;
    BodyPtr getBodyElement(const ElementPtr& element) const;  // a BODY only
    RangePtr createBodyRange(const BodyPtr& body) const;
    RangePtr getBodyRange(const DocumentPtr& document) const;
    // A range covering exactly the element's text.
    RangePtr getElementRange(const ElementPtr& element) const;
    // The same, widened by one character at each end where the page has one.
    RangePtr getElementRangePadded(const ElementPtr& element) const;
    // The element's bounding client rectangle (the model's elements have the geometry
    // interface themselves).
    RectPtr getBoundingRect(const ElementPtr& element) const;
    RectPtr getElementBoundingRect(const ElementPtr& element) const {
        return getBoundingRect(element);
    }

    // Browsers: an embedded object's browser, and the page a browser shows.
    BrowserPtr getWebBrowser(const EmbeddedPtr& object) const;
    DocumentPtr getDocFromBrowser(const BrowserPtr& browser) const;

private:
    RangePtr bodyRangeOver(const ElementPtr& element) const;
};

}  // namespace vl::htmlctrl
