// qlRangeHelperClass: the control's helper operations on text ranges, elements and documents.
//
// Each helper makes one or a few calls into the page's document model and answers true or
// false: a failed call, a missing input object and an error raised by a call all answer false
// (0 for moveRangeStartByCharCount), so callers see no document errors and write their own
// trace lines. Helpers keep no references: what they are given is theirs only for the call.
// Output references are cleared first and filled only on success; output texts are emptied
// first where noted. The object has no state; it is embedded wherever helpers are needed.
//
// Units are "character", "word" and "sentence"; end points "StartToStart", "StartToEnd",
// "EndToStart" and "EndToEnd". A move "made exactly" succeeds only when the document moved the
// full count.
#pragma once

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
    bool getHtml(const RangePtr& range, std::u16string& out) const;  // out emptied first
    bool getText(const RangePtr& range, std::u16string& out) const;  // out emptied first
    bool moveRangeByWord(const RangePtr& range, long n) const;       // exactly
    // Exactly, or any count when acceptAny.
    bool moveRangeStartByWord(const RangePtr& range, long n, bool acceptAny = false) const;
    bool moveRangeStartByChar(const RangePtr& range, long n) const;       // exactly
    long moveRangeStartByCharCount(const RangePtr& range, long n) const;  // moved; 0 on failure
    // Exactly, or any count when acceptAny (reaching an end of the page is then no failure).
    bool moveRangeEndByWord(const RangePtr& range, long n, bool acceptAny = false) const;
    // The number of words the start moved, in `moved`; false only when the call failed.
    bool moveRangeStartByWordCount(const RangePtr& range, long n, long& moved) const;
    bool moveRangeEndBySentence(const RangePtr& range, long n) const;    // exactly
    bool moveRangeStartBySentence(const RangePtr& range, long n) const;  // exactly
    bool moveRangeEndByChar(const RangePtr& range, long n) const;  // any count; false on failure
    bool setRangeEndPoint(const RangePtr& range, std::u16string_view how,
                          const RangePtr& other) const;
    bool expandRange(const RangePtr& range, std::u16string_view unit) const;  // true: expanded
    bool duplicateRange(const RangePtr& range, RangePtr& out) const;
    bool getRangeParent(const RangePtr& range, ElementPtr& out) const;
    bool isInRange(const RangePtr& outer, const RangePtr& inner) const;
    // out: -1, 0 or 1 as range's end point lies before, at or after the other's.
    bool compareRangeEndPoints(const RangePtr& range, const RangePtr& other,
                               std::u16string_view how, long& out) const;

    // The range's metrics: its client rectangles and their count, its offset, and its bounding
    // rectangle (left, top, left + width, top + height) when asked for; the bounding reads are
    // not checked.
    struct RangeMetrics {
        RectsPtr rects;
        long count = 0;
        long offsetLeft = 0, offsetTop = 0;
        long boundingLeft = 0, boundingTop = 0, boundingRight = 0, boundingBottom = 0;
    };
    bool getRangeMetrics(const RangePtr& range, RangeMetrics& out, bool withBounding) const;

    // Elements and documents.
    bool getTag(const ElementPtr& element, std::u16string& out) const;
    bool getInnerText(const ElementPtr& element, std::u16string& out) const;
    bool getInnerHtml(const ElementPtr& element, std::u16string& out) const;
    bool getOuterText(const ElementPtr& element, std::u16string& out) const;
    bool getOuterHtml(const ElementPtr& element, std::u16string& out) const;
    // The attribute's text, trimmed at both ends, or a number's decimal text; false when absent
    // (out emptied).
    bool getAttributeText(const ElementPtr& element, std::u16string_view name,
                          std::u16string& out) const;
    bool getElementParent(const ElementPtr& element, ElementPtr& out) const;
    bool getChildCount(const ElementPtr& element, long& out) const;
    bool getDocFromElement(const ElementPtr& element, DocumentPtr& out) const;
    bool getDocumentURL(const DocumentPtr& document, std::u16string& out) const;
    bool getBody(const DocumentPtr& document, ElementPtr& out) const;
    bool getBodyElement(const ElementPtr& element, BodyPtr& out) const;  // a BODY only
    bool createBodyRange(const BodyPtr& body, RangePtr& out) const;
    bool getBodyRange(const DocumentPtr& document, RangePtr& out) const;
    // A range covering exactly the element's text.
    bool getElementRange(const ElementPtr& element, RangePtr& out) const;
    // The same, widened by one character at each end where the page has one.
    bool getElementRangePadded(const ElementPtr& element, RangePtr& out) const;
    // The element's bounding client rectangle (the model's elements have the geometry
    // interface themselves).
    bool getBoundingRect(const ElementPtr& element, RectPtr& out) const;
    bool getElementBoundingRect(const ElementPtr& element, RectPtr& out) const {
        return getBoundingRect(element, out);
    }

    // Browsers: an embedded object's browser, and the page a browser shows.
    bool getWebBrowser(const EmbeddedPtr& object, BrowserPtr& out) const;
    bool getDocFromBrowser(const BrowserPtr& browser, DocumentPtr& out) const;
};

}  // namespace vl::htmlctrl
