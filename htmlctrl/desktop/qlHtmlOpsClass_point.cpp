// The sentence at a point: a range placed at the point by the point builder grows to a clean
// sentence, which is read when the point lies on it; otherwise the accessible text at the point
// decides whether the element's own text may be read instead.
#include <algorithm>

#include "htmlctrl/contained.h"
#include "htmlctrl/desktop/qlRangeFromPointClass.h"
#include "htmlctrl/qlDebugLogClass.h"
#include "htmlctrl/qlHtmlOpsClass.h"
#include "htmlctrl/string_functions.h"
#include "platform/win/window.h"

namespace vl::htmlctrl {
namespace {

// Finds the text to read at a screen point by narrowing one range in place: unitAtPoint supplies
// it, moveRangeToPoint puts it at the point, and the sentence functions grow it. The out range is
// the working range throughout, so it may be half built after a false return. The duplicate taken
// before the move keeps the unit's original range for takeElementOffSentence. The point builder
// and accessibility take screen coordinates; ranges and hit tests take those from clientPointOf.
// readLineRects serves the hit test here and the hover painting alike.
constexpr long kMaxRangeRects = 256;
// The accessibility roles of plain text and links, 0x2A and 0x1E in hex, which is how a rejected
// role is traced.
constexpr long kTextRole = 42, kLinkRole = 30;
// Both limits are exclusive: at most one child, or at most seven lines.
constexpr long kFewChildren = 2, kFewLines = 8;
constexpr const char16_t* kFalseExit = u"Exiting qlHtmlOpsClass::buildRangeFromPoint (FALSE)";

// Returns false in every case, so a failing step can trace both messages and leave in one return
// statement.
bool FailFromPoint(std::u16string_view failure) {
    traceError(failure);
    traceError(kFalseExit);
    return false;
}

// The normalised text the accessibility cross-check compares: lower case, without blanks and
// control characters (other scripts are kept, so two pages in Greek do not compare equal).
std::u16string Normalised(std::u16string text) {
    toLowerText(text);
    return text;
}

}  // namespace

// A point on the indentation of a preformatted line lies in the blanks that follow the line
// break, which belong to the break's unit: the sentence there would be the previous line's. The
// line read is the one the indentation leads into, so the place moves on to its first word
// when only blanks lie between.
void qlHtmlOpsClass::skipIndentation(const RangePtr& place) const {
    // Works on a duplicate, so the place stays where it is unless blanks are confirmed.
    const RangePtr blanks = m_helper.duplicateRange(place);
    if (!blanks || !m_helper.collapseRange(blanks, 1) || !m_helper.moveRangeEndByWord(blanks, 1))
        return;
    const std::u16string text = m_helper.getText(blanks).value_or(u"");
    // Needed before the test below, as std::all_of is true for an empty text.
    if (text.empty()) return;
    if (!std::all_of(text.begin(), text.end(), [](char16_t c) { return c == u' ' || c == u'\t'; }))
        return;
    trace(u" Skipping a line's indentation");
    // Collapsing to the end makes the duplicate mark the spot after the blanks; both ends of the
    // place are then set to it, leaving an empty range there.
    m_helper.collapseRange(blanks, 0);
    m_helper.setRangeEndPoint(place, u"StartToStart", blanks);
    m_helper.setRangeEndPoint(place, u"EndToStart", blanks);
}

bool qlHtmlOpsClass::buildRangeFromPoint(win::HWND window, long x, long y, RangePtr& out) const {
    tracePoint(u"Entering qlHtmlOpsClass::buildRangeFromPoint", x, y);
    qlHtmlInfoClass unit;
    RangePtr elementRange;
    if (!unitAtPoint(window, x, y, unit, out, elementRange)) return false;
    // Comes after unitAtPoint because the frame offset is taken from the unit it fills.
    const ClientPoint client = clientPointOf(window, x, y, unit);
    if (!moveRangeToPoint(out, client)) return false;

    trace(u" Calling getCleanSentenceRange");
    ElementPtr element;
    const auto tag = unit.getElement(element) ? m_helper.getTag(element) : std::nullopt;
    // Without an element or a readable tag the text is treated as ordinary, not preformatted.
    const bool preFormatted = tag && prefs().isListed(*tag, u"formattags");
    if (preFormatted) {
        // Must come before the sentence grows, since the growth starts from this place.
        skipIndentation(out);
        if (!getCleanSentencePreTag(out)) {
            traceError(std::u16string(kFalseExit) + u" Failed getCleanSentencePreTag");
            return false;
        }
    } else {
        if (!getCleanSentence(out)) {
            traceError(std::u16string(kFalseExit) + u" Failed getCleanSentence");
            return false;
        }
        if (!unit.isFramed()) {
            // isPointInInfoArea reads the range from the unit, so the new sentence has to be
            // stored there first.
            unit.setRange(out);
            if (!isPointInInfoArea(client.x, client.y, unit))
                return takeElementOffSentence(window, x, y, element, elementRange, out);
        }
    }
    // An unreadable text counts as blank, and a blank sentence is a failure for the caller.
    if (m_helper.getText(out).value_or(u"").empty()) {
        trace(u"Blank element");
        return false;
    }
    trace(u"Exiting qlHtmlOpsClass::buildRangeFromPoint (very very end)");
    return true;
}

bool qlHtmlOpsClass::unitAtPoint(win::HWND window, long x, long y, qlHtmlInfoClass& unit,
                                 RangePtr& range, RangePtr& elementRange) const {
    trace(u" Getting HTML doc from window");
    DocumentPtr document;
    // The document is not used further; a window that yields none simply ends the search before
    // the builder runs.
    if (!ihtmlDocFromHwnd(window, document))
        return FailFromPoint(u"  Failed getting HTML doc from window");
    qlRangeFromPointClass builder;
    builder.setPrefs(m_prefs);
    trace(u" Building temporary info object");
    if (!builder.build(window, x, y, unit, true))
        return FailFromPoint(u"  Failed building temporary info object");
    if (!unit.getRange(range)) return FailFromPoint(u"  Failed getting range from tempinfo object");
    // Has to be taken now: the caller moves the range to the point next, and the original extent
    // would be lost.
    elementRange = m_helper.duplicateRange(range);
    if (!elementRange)
        return FailFromPoint(u"  Failed duplicate of getting range from tempinfo object");
    return true;
}

qlHtmlOpsClass::ClientPoint qlHtmlOpsClass::clientPointOf(win::HWND window, long x, long y,
                                                          const qlHtmlInfoClass& unit) const {
    tracePoint(u" Pre-adjust coords", x, y);
    const win::RECT bounds = win::GetWindowRect(window);
    tracePoint(u" Window offset", bounds.left, bounds.top);
    // From screen to window, then to the frame's page: with the window at (100,200) and a frame
    // offset of (50,10), the point (350,260) becomes (250,60) and then (200,50).
    ClientPoint client{x - bounds.left, y - bounds.top};
    tracePoint(u" Window-adjusted", client.x, client.y);
    long offsetX = 0, offsetY = 0;
    unit.getOffset(offsetX, offsetY);
    tracePoint(u" Applying frame offset", offsetX, offsetY);
    client.x -= offsetX;
    client.y -= offsetY;
    tracePoint(u" Final coords", client.x, client.y);
    return client;
}

bool qlHtmlOpsClass::moveRangeToPoint(const RangePtr& range, ClientPoint client) const {
    trace(u"  Calling raw_moveToPoint");
    bool raised = false, placed = false;
    // Caught here and not through Contained, so that the trace can tell an exception from a plain
    // refusal.
    try {
        placed = range->moveToPoint(client.x, client.y);
    } catch (...) {
        raised = true;
    }
    if (!placed)
        return FailFromPoint(raised ? u"   EXCEPTION: raw_moveToPoint"
                                    : u"   raw_moveToPoint failed");
    return true;
}

bool qlHtmlOpsClass::takeElementOffSentence(win::HWND window, long x, long y,
                                            const ElementPtr& element, const RangePtr& elementRange,
                                            RangePtr& out) const {
    // Off the sentence: the element's whole text, when accessibility agrees it is what lies at
    // the point.
    std::u16string accessible;
    accTextFromPoint(window, x, y, accessible, 1);
    const long role = accRoleFromPoint(window, x, y);
    // Text and links are the only roles whose accessible text is compared; another role ends the
    // attempt with out still holding the sentence.
    if (role != kTextRole && role != kLinkRole) {
        traceHex(u"Role (hex)", role);
        traceExit(u"qlHtmlOpsClass::buildRangeFromPoint - non-text role");
        return false;
    }
    std::u16string original = m_helper.getText(elementRange).value_or(u"");
    // Both sides are normalised in the same way, so differences in case, blanks or control
    // characters do not decide.
    const bool answer = accessibleTextAgrees(
        Normalised(std::move(accessible)), Normalised(std::move(original)), element, elementRange);
    if (answer) out = m_helper.duplicateRange(elementRange);
    traceBool(u"Returning", answer);
    traceExit(u"qlHtmlOpsClass::buildRangeFromPoint - point not in info area");
    return answer;
}

// Equal texts agree, and so does an element text lying within the accessible text: "more" within
// "readmore". The reverse, where accessibility reports only part of the element, needs the size
// tests below as well.
bool qlHtmlOpsClass::accessibleTextAgrees(std::u16string_view accessible,
                                          std::u16string_view original, const ElementPtr& element,
                                          const RangePtr& elementRange) const {
    if (accessible == original) {
        trace(u"Overriding out of area call - acc text equal");
        return true;
    }
    if (accessible.find(original) != std::u16string_view::npos) {
        trace(u"Overriding out of area call - orig text within acc text");
        return true;
    }
    if (original.find(accessible) == std::u16string_view::npos) return false;
    // Accessibility sees part of the element: it agrees when the element is small, in children
    // or in lines.
    trace(u"Overriding out of area call - acc text within orig text");
    bool answer = false;
    // A count that cannot be read becomes -1, which is below the limit and so counts as few
    // children.
    const long children = m_helper.getChildCount(element).value_or(-1);
    traceInt(u"Child count", children);
    if (children < kFewChildren) {
        trace(u"Child count within threshold");
        answer = true;
    }
    std::vector<qlRect> rects;
    // Either test is enough. Failing to read the rectangles leaves the answer of the child count
    // standing.
    if (getRangeRects(elementRange, rects) && long(rects.size()) < kFewLines) answer = true;
    return answer;
}

// Takes the point in the client coordinates of the range's own page, the frame offset already
// removed.
bool qlHtmlOpsClass::isPointInInfoArea(long x, long y, const qlHtmlInfoClass& unit) const {
    trace(u"qlHtmlOpsClass::isPointInInfoArea - enter");
    RangePtr range;
    if (!unit.getRange(range)) {
        traceExit(u"qlHtmlOpsClass::isPointInInfoArea - no range");
        return false;
    }
    const auto metrics = m_helper.getRangeMetrics(range, true);
    if (!metrics) {
        traceExit(u"qlHtmlOpsClass::isPointInInfoArea - getClientRectInfo failed");
        return false;
    }
    traceInt(u"Num rects in range", metrics->count);
    traceInt(u"Offset Left", metrics->offsetLeft);
    traceInt(u"Offset Top", metrics->offsetTop);
    std::vector<qlRect> rects;
    // Passing no message keeps readLineRects silent, as the failure is traced here. Points on
    // lines after the first 256 are not found.
    if (!readLineRects(*metrics, std::min(metrics->count, kMaxRangeRects), rects, nullptr)) {
        traceExit(u"qlHtmlOpsClass::isPointInInfoArea - rect dispatch failure");
        return false;
    }
    bool hit = false;
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const qlRect& r = rects[i];
        // An empty last rectangle would otherwise catch points through its margins, over five
        // columns.
        if (i + 1 == rects.size() && r.left == r.right) continue;
        // The margins match those of the painted lines, edges included: a line (50,20,150,36) is
        // hit for x from 46 to 150 and y from 18 to 38.
        if (r.left - 4 <= x && x <= r.right && r.top - 2 <= y && y <= r.bottom + 2) hit = true;
    }
    traceBool(u"Is In Ranges?", hit);
    traceExit(u"qlHtmlOpsClass::isPointInInfoArea");
    return hit;
}

bool qlHtmlOpsClass::getRangeRects(const RangePtr& range, std::vector<qlRect>& out) const {
    out.clear();
    const auto metrics = m_helper.getRangeMetrics(range, false);
    if (!metrics) return false;
    std::vector<qlRect> rects;
    const bool read =
        readLineRects(*metrics, std::min(metrics->count, kMaxRangeRects), rects, nullptr);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const qlRect& r = rects[i];
        // The last rectangle is dropped only after a complete read; after a failure the last one
        // in the list need not be the range's last line. The rectangles read so far are still
        // handed out with the false result.
        if (read && i + 1 == rects.size() && r.left == r.right) continue;
        out.push_back({r.left - 4, r.top - 2, r.right, r.bottom + 2});
    }
    return read;
}

// The limit must not exceed the collection's count, which callers ensure by passing the count or a
// smaller cap. A limit of zero succeeds with an empty list and does not touch the collection.
bool qlHtmlOpsClass::readLineRects(const qlRangeHelperClass::RangeMetrics& metrics, long limit,
                                   std::vector<qlRect>& out, const char16_t* failure) {
    out.clear();
    for (long i = 0; i < limit; ++i) {
        // Each rectangle is read as a whole: one missing side discards it, so no half-filled
        // rectangle reaches the list.
        const auto rect = Contained(std::optional<qlRect>(), [&]() -> std::optional<qlRect> {
            const auto item = metrics.rects->item(i);
            if (!item) return std::nullopt;
            const auto left = item->left(), top = item->top();
            const auto right = item->right(), bottom = item->bottom();
            if (!left || !top || !right || !bottom) return std::nullopt;
            return qlRect{*left, *top, *right, *bottom};
        });
        if (!rect) {
            if (failure) traceError(failure);
            // Stops at the first failure and leaves the earlier rectangles in out, which
            // getRangeRects makes use of.
            return false;
        }
        out.push_back(*rect);
    }
    return true;
}

}  // namespace vl::htmlctrl
