/*
 * Fills, copies and hands out the record of one readable unit. Setters such as setBounds store a
 * value and raise its flag, and the matching getter answers only while that flag is up; clone and
 * buildFromElement both begin with clear, so nothing from an earlier unit shows through.
 * buildFromElement goes from the element to its document, body and a text range before it stores
 * anything. Ranges are duplicated on the way in and out, so callers can move theirs freely.
 * preserveRange must have succeeded before reconstructRange can work, because the rebuilding goes
 * by the word positions it stored.
 */
#include "htmlctrl/qlHtmlInfoClass.h"

#include "htmlctrl/contained.h"
#include "htmlctrl/qlDebugLogClass.h"
#include "htmlctrl/qlSwitchesClass.h"

namespace vl::htmlctrl {
namespace {

// Moves the start of a collapsed range back to the start of its document, maxwords words per
// call, and gives the (negative) number of words moved; false when a move fails. Counting the
// whole way keeps units anywhere on a long page in reach.
bool MoveStartToDocumentStart(const qlRangeHelperClass& helper, const RangePtr& range,
                              long& moved) {
    // The step is negative because the start travels backwards.
    const long step = qlBuildOptions().negMaxWords();
    moved = 0;
    for (;;) {
        const auto count = helper.moveRangeStartByWordCount(range, step);
        if (!count) return false;
        moved += *count;
        // A count other than a full step means the start of the document stopped the move. With a
        // step of -1000 and 2500 words before the range, the counts are -1000, -1000 and -500, so
        // moved ends at -2500; with exactly 2000 words a last count of 0 ends the loop.
        if (*count != step) return true;
    }
}

}  // namespace

bool ElementBounds(const qlRangeHelperClass& helper, const ElementPtr& element, qlRect& out) {
    const RectPtr rect = helper.getElementBoundingRect(element);
    if (!rect) return false;
    // Each side is read under its own guard with an empty optional as the fallback, so a failed
    // read cannot pass for a coordinate of 0. The sides gather in a local rectangle, which leaves
    // out untouched unless all four were read.
    const auto side = [&](auto read, long& into) {
        const auto value = Contained(std::optional<long>(), read);
        if (value) into = *value;
        return value.has_value();
    };
    qlRect sides;
    if (!side([&] { return rect->left(); }, sides.left) ||
        !side([&] { return rect->top(); }, sides.top) ||
        !side([&] { return rect->right(); }, sides.right) ||
        !side([&] { return rect->bottom(); }, sides.bottom))
        return false;
    out = sides;
    return true;
}

// The document, element, range and bounds stay stored here, and only their lowered flags hide
// them. Code inside the class must therefore test the flag, not the pointer. The source index has
// to be zeroed because its getter does not look at a flag.
void qlHtmlInfoClass::clear() {
    m_hasDoc = m_hasElem = m_hasRange = m_hasHwnd = m_hasCoords = m_hasBounds = false;
    m_hasHtml = m_hasOffset = m_hasSourceIndex = m_isFramed = m_hasMetricInfo = false;
    m_rangeOnly = m_hasUrl = m_isLive = m_fromPoint = false;
    m_doHilite = true;
    m_html.clear();
    m_text.clear();
    m_url.clear();
    m_textCode = 0;
    m_sourceIndex = 0;
    m_hwnd = 0;
    m_x = m_y = 0;
    m_offsetX = m_offsetY = 0;
    m_metricLeft = m_metricTop = m_metricWidth = m_metricHeight = 0;
    // -1 means that no position is kept, which makes reconstructRange refuse; 0 is a real value,
    // for a unit at the very start of the page or an empty range.
    m_preservedStart = m_preservedLength = -1;
}

// The flag goes up for a null document too, so getDocument can answer true and still give null.
void qlHtmlInfoClass::setDocument(const DocumentPtr& document) {
    m_document = document;
    m_hasDoc = true;
}

bool qlHtmlInfoClass::getDocument(DocumentPtr& out) const {
    if (!m_hasDoc) return false;
    out = m_document;
    return true;
}

bool qlHtmlInfoClass::getElement(ElementPtr& out) const {
    if (!m_hasElem) return false;
    out = m_element;
    return out != nullptr;
}

// Positions kept by preserveRange are not reset here. They still describe the earlier range until
// preserveRange runs again.
bool qlHtmlInfoClass::setRange(const RangePtr& range) {
    m_range = m_helper.duplicateRange(range);
    if (m_range) {
        m_hasRange = true;
        return true;
    }
    m_hasRange = false;
    trace(u"qlHtmlInfoClass:: duplicate failed");
    return false;
}

// When the flag is on but the copy fails, out has already been overwritten with null.
bool qlHtmlInfoClass::getRange(RangePtr& out) const {
    if (!m_hasRange) return false;
    out = m_helper.duplicateRange(m_range);
    if (out) return true;
    trace(u"getRange::fail - 2");
    return false;
}

void qlHtmlInfoClass::setHwnd(win::HWND hwnd) {
    m_hwnd = hwnd;
    m_hasHwnd = true;
}

bool qlHtmlInfoClass::getHwnd(win::HWND& out) const {
    if (!m_hasHwnd) return false;
    out = m_hwnd;
    return true;
}

void qlHtmlInfoClass::setPoint(long x, long y) {
    m_x = x;
    m_y = y;
    m_hasCoords = true;
}

bool qlHtmlInfoClass::getPoint(long& x, long& y) const {
    if (!m_hasCoords) return false;
    x = m_x;
    y = m_y;
    return true;
}

void qlHtmlInfoClass::setBounds(long left, long top, long right, long bottom) {
    m_bounds = {left, top, right, bottom};
    m_hasBounds = true;
}

bool qlHtmlInfoClass::getBounds(qlRect& out) const {
    if (!m_hasBounds) return false;
    out = m_bounds;
    return true;
}

// Either coordinate alone marks the whole offset as present; the other one reads as 0 until it is
// set.
void qlHtmlInfoClass::setOffsetX(long x) {
    m_offsetX = x;
    m_hasOffset = true;
}

void qlHtmlInfoClass::setOffsetY(long y) {
    m_offsetY = y;
    m_hasOffset = true;
}

bool qlHtmlInfoClass::getOffset(long& x, long& y) const {
    if (!m_hasOffset) return false;
    x = m_offsetX;
    y = m_offsetY;
    return true;
}

void qlHtmlInfoClass::setMetricInfo(long left, long top, long width, long height) {
    m_metricLeft = left;
    m_metricTop = top;
    m_metricWidth = width;
    m_metricHeight = height;
    m_hasMetricInfo = true;
}

bool qlHtmlInfoClass::getMetricInfo(long& left, long& top, long& width, long& height) const {
    if (!m_hasMetricInfo) return false;
    left = m_metricLeft;
    top = m_metricTop;
    width = m_metricWidth;
    height = m_metricHeight;
    return true;
}

bool qlHtmlInfoClass::getURL(std::u16string& out) const {
    out.clear();
    if (!m_hasUrl) return false;
    out = m_url;
    return true;
}

// The tag is asked of the page at each call, not stored, so this can fail even while the record
// has an element.
bool qlHtmlInfoClass::getTagName(std::u16string& out) const {
    out.clear();
    if (!m_hasElem) return false;
    auto tag = m_helper.getTag(m_element);
    if (!tag) return false;
    out = std::move(*tag);
    return true;
}

// The element flag is lowered first and raised only at the end, so every false return leaves it
// off, although m_element already holds the new reference; clone relies on that. A null element,
// unreadable markup or a missing document gives false. An unreadable source index or address only
// lowers its own flag.
bool qlHtmlInfoClass::setElement(const ElementPtr& element) {
    m_hasElem = false;
    trace(u"qlHtmlInfoClass::setElement - QI Element Ptr");
    m_element = element;
    if (!m_element) {
        trace(u"qlHtmlInfoClass::setElement - setElement - FAIL");
        return false;
    }
    trace(u"qlHtmlInfoClass::setElement - setElement");
    m_hasHtml = false;
    m_html.clear();
    trace(u"qlHtmlInfoClass::setElement - get innerHtml");
    auto html = m_helper.getInnerHtml(m_element);
    if (!html) {
        traceError(u"qlHtmlInfoClass::setElement - innerhtml failed");
        return false;
    }
    m_html = std::move(*html);
    m_hasHtml = true;
    trace(u"qlHtmlInfoClass::setElement - get source index");
    // When the read fails, m_sourceIndex keeps its former number, so ask hasSourceIndex before
    // using getSourceIndex.
    const auto index = Contained(std::optional<long>(), [&] { return m_element->sourceIndex(); });
    m_hasSourceIndex = index.has_value();
    if (index) m_sourceIndex = *index;
    m_hasUrl = false;
    trace(u"qlHtmlInfoClass::setElement - get Doc from element");
    // The document is needed here only for its address; it is not stored, and hasDoc does not
    // change.
    const DocumentPtr document = m_helper.getDocFromElement(m_element);
    if (!document) {
        traceError(u"qlHtmlInfoClass::setElement -  getDocFromElement failed");
        return false;
    }
    trace(u"qlHtmlInfoClass::setElement - get document url");
    auto url = m_helper.getDocumentURL(document);
    m_hasUrl = url.has_value();
    if (url) m_url = std::move(*url);
    trace(m_url);
    trace(u"qlHtmlInfoClass::setElement");
    m_hasElem = true;
    return true;
}

bool qlHtmlInfoClass::buildFromElement(const ElementPtr& element) {
    clear();
    const DocumentPtr document = m_helper.getDocFromElement(element);
    if (!document) {
        traceError(u"qlHtmlInfoClass::buildFromElement -  getDocFromElement failed");
        return false;
    }
    const ElementPtr body = m_helper.getBody(document);
    if (!body) {
        traceError(u"qlHtmlInfoClass::buildFromElement -  get_body failed");
        return false;
    }
    const BodyPtr bodyElement = m_helper.getBodyElement(body);
    if (!bodyElement) {
        traceError(u"qlHtmlInfoClass::buildFromElement -  Failed getting actual body element");
        return false;
    }
    const RangePtr range = m_helper.createBodyRange(bodyElement);
    if (!range) {
        traceError(u"qlHtmlInfoClass::buildFromElement - Failed to raw_createTextRange");
        return false;
    }
    // The range was created over the whole body; this narrows it to the element's own text.
    if (!Contained(false, [&] { return range->moveToElementText(*element); })) {
        traceError(u"qlHtmlInfoClass::buildFromElement - Failed at movetoelement");
        return false;
    }
    // The rectangle is read before anything is stored, so each failure up to here leaves the
    // record cleared.
    qlRect bounds;
    if (!ElementBounds(m_helper, element, bounds)) {
        traceError(u"qlHtmlInfoClass::buildFromElement - Failed getting boundingrect");
        return false;
    }
    // The answers of these two calls are not passed on. A true result can therefore come with
    // hasElem or hasRange off, and callers need to check those flags.
    setElement(element);
    setRange(range);
    m_textCode = TextCode::Range;
    setBounds(bounds);
    setOffsetX(bounds.left);
    setOffsetY(bounds.top);
    return true;
}

// Copying a record onto itself must stop here, since clear would wipe the source before it was
// read. The preserved word positions are not copied: the new record starts with -1 and needs its
// own preserveRange.
bool qlHtmlInfoClass::clone(const qlHtmlInfoClass& source) {
    if (&source == this) return true;
    trace(u"clone - enter");
    clear();
    trace(u"clone - isLive");
    m_isLive = source.m_isLive;
    trace(u"clone - hasDoc");
    if (source.m_hasDoc) setDocument(source.m_document);
    trace(u"clone - hasElem");
    if (source.m_hasElem) {
        // The markup, position and address are read again; the element is kept even when the
        // page no longer answers for it.
        setElement(source.m_element);
        m_hasElem = m_element != nullptr;
    }
    trace(u"clone - hasRange");
    if (source.m_hasRange) {
        trace(u"Clone - inside hasrange");
        // The copy gets its own duplicate, so moving one record's range leaves the other's alone.
        // If duplicating fails, hasRange stays off and the clone still succeeds.
        RangePtr range;
        if (source.getRange(range)) {
            m_range = std::move(range);
            m_hasRange = true;
        }
    }
    trace(u"clone - hasHwnd");
    if (source.m_hasHwnd) setHwnd(source.m_hwnd);
    trace(u"clone - hasBounds");
    if (source.m_hasBounds) setBounds(source.m_bounds);
    trace(u"clone - hasCoords");
    if (source.m_hasCoords) setPoint(source.m_x, source.m_y);
    trace(u"clone - getHtml");
    m_hasHtml = source.m_hasHtml;
    trace(u"clone - hasoffset");
    if (source.m_hasOffset) {
        setOffsetX(source.m_offsetX);
        setOffsetY(source.m_offsetY);
    }
    trace(u"clone - settextcode");
    m_textCode = source.m_textCode;
    trace(u"clone - gettextonlytext");
    m_text = source.m_text;
    trace(u"clone - hasSourceIndex");
    // The source's flag, and its index when it has one, replace what setElement has just read from
    // the page.
    m_hasSourceIndex = source.m_hasSourceIndex;
    if (m_hasSourceIndex) m_sourceIndex = source.m_sourceIndex;
    trace(u"clone - isFramed");
    m_isFramed = source.m_isFramed;
    trace(u"clone - hasMetricInfo");
    if (source.m_hasMetricInfo)
        setMetricInfo(source.m_metricLeft, source.m_metricTop, source.m_metricWidth,
                      source.m_metricHeight);
    trace(u"clone - getRangeOnly");
    m_rangeOnly = source.m_rangeOnly;
    trace(u"clone - doHilite");
    m_doHilite = source.m_doHilite;
    m_fromPoint = source.m_fromPoint;
    trace(u"clone - end");
    return true;
}

// Measures how many words lie before the range's start and before its end, using duplicates so
// that m_range itself does not move. The positions are reset first, so after any failure
// reconstructRange refuses instead of using old numbers.
bool qlHtmlInfoClass::preserveRange() {
    m_preservedStart = m_preservedLength = -1;
    trace(u"qlHtmlInfoClass::preserveRange - enter");
    if (!m_hasRange) {
        trace(u"qlHtmlInfoClass::preserveRange - no range");
        return false;
    }
    long a = 0, b = 0;
    const RangePtr start = m_helper.duplicateRange(m_range);
    if (!start) {
        traceError(u"qlHtmlInfoClass::preserveRange - duplicate failed");
        return false;
    }
    // 1 collapses the range to its start; the 0 used further down collapses it to its end.
    if (!m_helper.collapseRange(start, 1)) {
        traceError(u"qlHtmlInfoClass::preserveRange - collapse failed");
        return false;
    }
    if (!MoveStartToDocumentStart(m_helper, start, a)) {
        traceError(u"qlHtmlInfoClass::preserveRange - moveStart failed");
        return false;
    }
    // A fresh duplicate is needed because the first one now reaches back to the start of the
    // document.
    const RangePtr end = m_helper.duplicateRange(m_range);
    if (!end) {
        traceError(u"qlHtmlInfoClass::preserveRange - duplicate failed (2)");
        return false;
    }
    if (!m_helper.collapseRange(end, 0)) {
        traceError(u"qlHtmlInfoClass::preserveRange - collapse failed (2)");
        return false;
    }
    if (!MoveStartToDocumentStart(m_helper, end, b)) {
        traceError(u"qlHtmlInfoClass::preserveRange - moveStart failed (2)");
        return false;
    }
    // Both counts are negative or 0. For a unit that starts 1200 words into the page and ends at
    // word 1210, a is -1200 and b is -1210, giving a start of 1200 and a length of -1200 + 1210 =
    // 10.
    m_preservedStart = -a;
    m_preservedLength = a - b;
    trace(u"qlHtmlInfoClass::preserveRange - exit");
    return true;
}

// Works on m_range in place. Once the first collapse has succeeded, a later failure leaves the
// range somewhere between its old and its rebuilt position with hasRange unchanged, so after false
// the range should not be taken for the unit.
bool qlHtmlInfoClass::reconstructRange() {
    trace(u"qlHtmlInfoClass::reconstructRange - ");
    if (m_preservedStart == -1 || m_preservedLength == -1) {
        trace(u"qlHtmlInfoClass::reconstructRange - no start or length");
        return false;
    }
    long moved = 0;
    if (!m_helper.collapseRange(m_range, 1)) {
        traceError(u"qlHtmlInfoClass::reconstructRange - collapse failed");
        return false;
    }
    // Only the movement matters here; the count is overwritten by the check below.
    if (!MoveStartToDocumentStart(m_helper, m_range, moved)) {
        traceError(u"qlHtmlInfoClass::reconstructRange - move (1) failed");
        return false;
    }
    if (!m_helper.moveRangeStartByWord(m_range, m_preservedStart)) {
        traceError(u"qlHtmlInfoClass::reconstructRange - move (2) failed");
        return false;
    }
    // Moving the start does not bring the end along to the same place. Collapsing joins both at
    // the rebuilt start, so that the length is counted from there.
    if (!m_helper.collapseRange(m_range, 1)) {
        traceError(u"qlHtmlInfoClass::reconstructRange - collapse(sub) failed");
        return false;
    }
    if (!m_helper.moveRangeEndByWord(m_range, m_preservedLength)) {
        traceError(u"qlHtmlInfoClass::reconstructRange - move (3) failed");
        return false;
    }
    // The start must again lie `start` words into the page; a rebuilt start elsewhere is shifted.
    const RangePtr check = m_helper.duplicateRange(m_range);
    if (!check || !MoveStartToDocumentStart(m_helper, check, moved)) return false;
    // moved is negative, so the sum is 0 when the start lies where it should. If 1200 was wanted
    // and the check counts 1198 words, the shift is 1200 - 1198 = 2 and both ends go two words
    // forward; a count of 1203 gives -3 and moves them back. Shifting both ends by the same number
    // keeps the length in words.
    if (const long shift = m_preservedStart + moved; shift != 0) {
        if (!m_helper.moveRangeStartByWord(m_range, shift, /*acceptAny=*/true) ||
            !m_helper.moveRangeEndByWord(m_range, shift, /*acceptAny=*/true))
            return false;
    }
    trace(u"qlHtmlInfoClass::reconstructRange - exit");
    return true;
}

}  // namespace vl::htmlctrl
