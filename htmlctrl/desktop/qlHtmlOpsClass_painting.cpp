// Hover painting of qlHtmlOpsClass: a frame in the hover colour around the unit under the
// pointer, drawn straight onto the browser's document window (optionally shading the inside),
// and erased by having the browser repaint the area; and whether two units are the same.
//
// Where the pieces are (coordinates, qlHtmlOpsClass.h): a range's rectangles are in its own
// page's client area, so the unit's frame offset is added to them; an element's rectangle is in
// layout pixels, multiplied by the zoom before painting; the offset is already window pixels.
#include <algorithm>
#include <cmath>
#include <vector>

#include "htmlctrl/contained.h"
#include "htmlctrl/desktop/qlRangeFromPointClass.h"
#include "htmlctrl/qlDebugLogClass.h"
#include "htmlctrl/qlHtmlOpsClass.h"
#include "platform/base/text.h"
#include "platform/gdi/window_paint.h"
#include "platform/win/window.h"
#include "platform/win/window_messages.h"

namespace vl::htmlctrl {
namespace {

// Turns a unit and a mode into painting on its window. paintOperation filters by text code, hands
// range-only units to paintOperationRangeOnly and units without a range to paintOperationNoRange,
// and measures the rest itself. The three paths end alike: mode 0 invalidates the unit's box,
// another mode draws and then calls rememberPainted. Drawing uses the colours and switches the
// setters stored last, with the shade colour derived when the hover colour is set. equalInfo
// compares range-only units by position and element units by source index and HTML.
constexpr long kMaxPaintedRects = 256;
// Start value for the smallest left of a unit's lines. Without rectangles it stays, and the later
// std::min keeps the frame's own left as long as that is less than 10000 past the frame offset.
constexpr long kNoLeftYet = 10000;
// Shading ANDs this level onto the screen: a white channel of 255 becomes 204, a black one stays
// 0.
constexpr std::uint8_t kShadeLevel = 204;

// Colours are packed with red in the lowest byte, then green, then blue, as GDI expects: 0x0000FF
// is pure red.
std::uint8_t Red(std::uint32_t c) {
    return std::uint8_t(c & 0xFF);
}
std::uint8_t Green(std::uint32_t c) {
    return std::uint8_t((c >> 8) & 0xFF);
}
std::uint8_t Blue(std::uint32_t c) {
    return std::uint8_t((c >> 16) & 0xFF);
}
std::uint32_t Colour(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return r | (std::uint32_t(g) << 8) | (std::uint32_t(b) << 16);
}

// The light tint of the hover colour that shading uses: its largest part kept, the others 204.
std::uint32_t ShadeOf(std::uint32_t hover) {
    std::uint8_t r = Red(hover), g = Green(hover), b = Blue(hover);
    // The comparisons are strict, so these three returns need a single largest part: 200,100,50
    // becomes 200,204,204.
    if (r > g && r > b) return Colour(r, kShadeLevel, kShadeLevel);
    if (g > r && g > b) return Colour(kShadeLevel, g, kShadeLevel);
    if (b > r && b > g) return Colour(kShadeLevel, kShadeLevel, b);
    // Reached only when the largest value is shared, so an equal pair found here is the largest
    // pair. Yellow, 255,255,0, has r == g and becomes 255,255,204.
    if (r == b)
        g = kShadeLevel;
    else if (r == g)
        b = kShadeLevel;
    else if (g == b)
        r = kShadeLevel;
    return Colour(r, g, b);
}

// Adding a half before the cut rounds to the nearest pixel for values from zero up: at zoom 1.25,
// 101 gives 126.75 and then 126, while 103 gives 129.25 and then 129.
long Scaled(long value, double zoom) {
    return long(value * zoom + 0.5);
}

}  // namespace

bool qlHtmlOpsClass::setDoHoverPaint(bool on) {
    m_doHoverPaint = on;
    return true;
}

bool qlHtmlOpsClass::setBgColor(std::u16string text, std::uint32_t value) {
    // The text form is kept beside the number because paintOperationRangeOnly passes it to the
    // BackColor command.
    m_bgColorText = std::move(text);
    m_bgColor = value;
    return true;
}

bool qlHtmlOpsClass::setFgColor(std::u16string text, std::uint32_t value) {
    m_fgColorText = std::move(text);
    m_fgColor = value;
    return true;
}

bool qlHtmlOpsClass::setHoverColor(std::u16string text, std::uint32_t value) {
    m_hoverColorText = std::move(text);
    m_hoverColor = value;
    // The shade is stored, not worked out on each paint, so m_hoverColor and m_shadeColor must
    // change together.
    m_shadeColor = ShadeOf(value);
    return true;
}

bool qlHtmlOpsClass::setHoverShade(bool on) {
    m_hoverShade = on;
    return true;
}

bool qlHtmlOpsClass::setHoverShadeImg(bool on) {
    m_hoverShadeImg = on;
    return true;
}

// Common first step of the two range-based paths. The metrics are replaced only on success, while
// window and range may already have been set when this returns false.
bool qlHtmlOpsClass::paintedRange(const qlHtmlInfoClass& unit, win::HWND& window, RangePtr& range,
                                  qlRangeHelperClass::RangeMetrics& metrics) const {
    unit.getHwnd(window);
    if (unit.getRange(range)) {
        if (auto read = m_helper.getRangeMetrics(range, false)) {
            metrics = std::move(*read);
            return true;
        }
    }
    traceError(u"paintOperationRangeOnly: getClientRects failed");
    return false;
}

bool qlHtmlOpsClass::paintOperation(long mode, qlHtmlInfoClass& unit) {
    trace(u"qlHtmlOpsClass::paintOperation - enter");
    const long code = unit.getTextCode();
    // Units that are not painted return true: having nothing to paint counts as success.
    if (code == TextCode::SpeakOnly) {
        trace(u"qlHtmlOpsClass::paintOperation - exit - TXTCODE_SPEAKONLY");
        return true;
    }
    if (code == TextCode::Point || code == TextCode::Ignore) {
        traceInt(u"Preventing paint: txtcode", code);
        trace(u"qlHtmlOpsClass::paintOperation - exit - Non-paintable code");
        return true;
    }
    // Tested before the element checks, because a range-only unit is painted without needing an
    // element.
    if (unit.getRangeOnly()) {
        trace(u"qlHtmlOpsClass::paintOperation - pInfo->getRangeOnly");
        const bool result = paintOperationRangeOnly(mode, unit);
        traceBool(u"qlHtmlOpsClass::paintOperation - exit after rangeonly", result);
        return result;
    }
    trace(u"qlHtmlOpsClass::paintOperation - element-based");
    if (!unit.hasRange()) {
        trace(u"qlHtmlOpsClass::paintOperation - hasRange=FALSE");
        return paintOperationNoRange(mode, unit);
    }
    if (!unit.hasElem()) {
        traceError(u"paintOperation: no element");
        return false;
    }
    ElementPtr element;
    // The element is only a condition here; the geometry below comes from the range.
    if (!unit.getElement(element)) {
        traceError(u"paintOperation: failed getting element");
        return false;
    }
    trace(u"qlHtmlOpsClass::paintOperation - preparing for paint");
    win::HWND window = 0;
    RangePtr range;
    qlRangeHelperClass::RangeMetrics metrics;
    if (!paintedRange(unit, window, range, metrics)) return false;
    std::vector<qlRect> rects;
    // All rectangles are read, without the limit of kMaxPaintedRects that the range-only path
    // sets, and one unreadable rectangle abandons the paint.
    if (!readLineRects(metrics, metrics.count, rects,
                       u"paintOperation: failed getting rectangle from collection"))
        return false;
    long smallestLeft = kNoLeftYet;
    for (const auto& r : rects)
        smallestLeft = std::min(smallestLeft, r.left);
    long offsetX = 0, offsetY = 0;
    unit.getOffset(offsetX, offsetY);
    long left = 0, top = 0, width = 0, height = 0;
    // The bounding width decides where the box comes from: when it can be read, the box is
    // measured afresh and stored in the unit; otherwise the metrics the unit already holds are
    // used.
    const auto boundingWidth =
        Contained(std::optional<long>(), [&] { return range->boundingWidth(); });
    if (boundingWidth) {
        const long boundingHeight =
            Contained(0L, [&] { return range->boundingHeight().value_or(0); });
        const long boundingLeft = Contained(0L, [&] { return range->boundingLeft().value_or(0); });
        const long boundingTop = Contained(0L, [&] { return range->boundingTop().value_or(0); });
        unit.setMetricInfo(boundingLeft, boundingTop, *boundingWidth, boundingHeight);
        // Leaves a margin of four pixels on the left and two above and below, with none on the
        // right. An offset of 50 and a width of 100 give left 46 and width 104, so the right edge
        // stays at 150.
        left = offsetX + metrics.offsetLeft - 4;
        top = offsetY + metrics.offsetTop - 2;
        width = *boundingWidth + 4;
        height = boundingHeight + 4;
        // A later line further left than the first: the frame starts there (in the same
        // window coordinates as the rest, the frame offset included).
        left = std::min(left, offsetX + smallestLeft);
        unit.setMetricInfo(left, top, width, height);
    } else {
        unit.getMetricInfo(left, top, width, height);
    }
    // Only alternative text loses its shading here, and only while image shading is off;
    // drawHoverFrame still checks the general shading switch.
    const bool shade = !(code == TextCode::AltText && !m_hoverShadeImg);
    // Erasing needs the same box as drawing, so the unit is measured for both modes, and a failed
    // measurement leaves the frame unerased.
    if (mode == 0) {
        eraseRect(window, left, top, width, height);
    } else {
        drawHoverFrame(window, left, top, width, height, shade);
        rememberPainted(window);
    }
    trace(u"qlHtmlOpsClass::paintOperation - exit");
    return true;
}

bool qlHtmlOpsClass::paintOperationRangeOnly(long mode, qlHtmlInfoClass& unit) {
    trace(u"qlHtmlOpsClass::paintOperationRangeOnly - enter");
    if (!unit.getRangeOnly()) return false;
    win::HWND window = 0;
    RangePtr range;
    qlRangeHelperClass::RangeMetrics metrics;
    if (!paintedRange(unit, window, range, metrics)) return false;
    long offsetX = 0, offsetY = 0;
    unit.getOffset(offsetX, offsetY);
    std::vector<qlRect> lines;
    // Limits the work on very long ranges: lines after the first 256 are neither outlined nor
    // erased.
    if (!readLineRects(metrics, std::min(metrics.count, kMaxPaintedRects), lines,
                       u"paintOperationRangeOnly: failed getting rectangle from collection"))
        return false;
    // Must come before the margins are added, which would turn the empty last rectangle into one
    // four pixels wide.
    if (!lines.empty() && lines.back().left == lines.back().right) lines.pop_back();
    // Adds the margins and moves from page to window coordinates. With a frame offset of (100,50),
    // the line (10,20,90,36) becomes (106,68,190,88).
    for (auto& r : lines)
        r = {r.left - 4 + offsetX, r.top - 2 + offsetY, r.right + offsetX, r.bottom + 2 + offsetY};
    const win::RECT desktop = win::GetWindowRect(win::GetDesktopWindow());
    // Starts inside out, with the minimums at the desktop's far edges and the maximums at zero, so
    // that the lines set the sides.
    qlRect box{desktop.right, desktop.bottom, 0, 0};
    for (const auto& r : lines) {
        box.left = std::min(box.left, r.left);
        box.top = std::min(box.top, r.top);
        box.right = std::max(box.right, r.right);
        box.bottom = std::max(box.bottom, r.bottom);
    }
    if (mode == 0) {
        eraseRect(window, box.left, box.top, box.right - box.left, box.bottom - box.top);
    } else {
        RangePtr start;
        // The command's result is dropped on purpose of control flow: the outline below is painted
        // whether or not the colour was applied.
        if (unit.getRange(start) && m_helper.collapseRange(start, 1))
            Contained(false, [&] {
                return start->execCommand(u"BackColor", false, m_bgColorText).value_or(false);
            });
        // The lines already carry their margins and offset. With hover painting off this draws
        // nothing, yet the window is still remembered below.
        paintHoverOutline(window, lines);
        rememberPainted(window);
    }
    trace(u"qlHtmlOpsClass::paintOperationRangeOnly - exit");
    return true;
}

bool qlHtmlOpsClass::paintOperationNoRange(long mode, qlHtmlInfoClass& unit) {
    trace(u"qlHtmlOpsClass::paintOperationNoRange - enter");
    if (!unit.hasElem()) {
        traceError(u"paintOperationNoRange: no element");
        return false;
    }
    trace(u"qlHtmlOpsClass::paintOperationNoRange - has elem");
    ElementPtr element;
    if (!unit.getElement(element)) {
        traceError(u"paintOperationNoRange: failed getting element");
        return false;
    }
    trace(u"qlHtmlOpsClass::paintOperationNoRange - got elem");
    qlRect rect;
    if (!getElementRect(element, rect)) {
        traceError(u"qlHtmlOpsClass::paintOperationNoRange - Failed getting boundingrect");
        return false;
    }
    std::u16string tag;
    unit.getTagName(tag);
    // A listed tag returns false, unlike the unpaintable text codes in paintOperation, so the
    // caller can tell that no frame was drawn.
    if (prefs().isListed(tag, u"speakablelists")) {
        trace(u"qlHtmlOpsClass::paintOperationNoRange - not highlighting list element");
        return false;
    }
    trace(u"qlHtmlOpsClass::paintOperationNoRange - got bounding rect");
    win::HWND window = 0;
    unit.getHwnd(window);
    const double zoom = qlRangeFromPointClass::getZoomFactor();
    // A zoom that is zero or negative is replaced by 1, as scaling with it would collapse or
    // mirror the frame.
    const double scale = zoom > 0 ? zoom : 1.0;
    long offsetX = 0, offsetY = 0;
    std::u16string areaTag;
    if (prefs().getString(u"imagemap", u"areatag", areaTag) && !areaTag.empty() &&
        text::Lower(tag) == text::Lower(areaTag)) {
        // Areas lie on their image, in layout pixels of the same page as the image.
        long imageX = 0, imageY = 0;
        // The result can be ignored because the origin stays 0,0 on failure; the area is then
        // placed without its image's position.
        getImageMapOrigin(element, imageX, imageY);
        unit.getOffset(offsetX, offsetY);
        // Only the image's position is scaled. An image at 40 with zoom 1.5 and a frame offset of
        // 100 gives 100 + 60 = 160.
        offsetX += Scaled(imageX, scale);
        offsetY += Scaled(imageY, scale);
    } else if (prefs().isListed(tag, u"imgtags") || prefs().isListed(tag, u"inputs")) {
        unit.getOffset(offsetX, offsetY);
    }
    const long left = Scaled(rect.left, scale), top = Scaled(rect.top, scale);
    const long width = Scaled(rect.right - rect.left, scale);
    const long height = Scaled(rect.bottom - rect.top, scale);
    const bool shade = !(unit.getTextCode() == TextCode::AltText && !m_hoverShadeImg);
    if (mode == 0) {
        eraseRect(window, left + offsetX, top + offsetY, width, height);
    } else {
        drawHoverFrame(window, left + offsetX, top + offsetY, width, height, shade);
        rememberPainted(window);
    }
    trace(u"qlHtmlOpsClass::paintOperationNoRange - exit");
    return true;
}

bool qlHtmlOpsClass::drawHoverFrame(win::HWND window, long x, long y, long width, long height,
                                    bool shade) const {
    // Switches off the shading as well as the frame, and still reports success.
    if (!m_doHoverPaint) return true;
    if (auto dc = gdi::GetDC(window)) {
        const gdi::Pen old = dc->SelectPen({gdi::PS_SOLID, 2, m_hoverColor});
        const gdi::POINT previous = dc->MoveToEx({int(x + 1), int(y + 1)});
        dc->LineTo({int(x + width), int(y + 1)});
        dc->LineTo({int(x + width), int(y + height)});
        dc->LineTo({int(x + 1), int(y + height)});
        // Runs on to y, one pixel past the starting corner at y + 1, because LineTo leaves out its
        // end point.
        dc->LineTo({int(x + 1), int(y)});
        dc->MoveToEx(previous);
        dc->SelectPen(old);
    }
    // Both the general switch and the caller's choice for this unit must allow shading.
    if (m_hoverShade && shade) shadeRect(window, x, y, width, height);
    return true;
}

bool qlHtmlOpsClass::shadeRect(win::HWND window, long x, long y, long width, long height) const {
    if (auto dc = gdi::GetDC(window)) {
        const gdi::Brush old = dc->SelectBrush(gdi::Brush::Solid(m_shadeColor));
        // Stays within the frame: for x = 10 and width = 100 it covers columns 12 to 108, while
        // the frame's sides run along 11 and 110. Under AND, black text stays black and a white
        // background takes the tint.
        dc->PatBlt(int(x + 2), int(y + 2), int(width - 3), int(height - 3), gdi::PATAND);
        dc->SelectBrush(old);
    }
    return true;
}

bool qlHtmlOpsClass::eraseRect(win::HWND window, long x, long y, long width, long height) const {
    // The extra pixel is needed because a rectangle's right and bottom edges are exclusive, while
    // the frame is drawn along x + width and y + height.
    gdi::InvalidateRect(window, gdi::RECT{int(x), int(y), int(x + width + 1), int(y + height + 1)},
                        true);
    return true;
}

bool qlHtmlOpsClass::repaintLastWindow() const {
    if (!m_painted) return false;
    // Invalidates the whole window, as the box last painted is not looked up here.
    gdi::InvalidateRect(m_lastPaintedWindow, std::nullopt, true);
    // SendMessage returns only after the window has handled the message, so the caller does not
    // run on ahead of it.
    win::SendMessage(m_lastPaintedWindow, gdi::WM_PAINT, 0, 0);
    return true;
}

bool qlHtmlOpsClass::equalInfo(const qlHtmlInfoClass& unit1, const qlHtmlInfoClass& unit2) const {
    win::HWND window1 = 0, window2 = 0;
    // Windows tell units apart only when both are known; a missing one leaves the decision to the
    // later tests.
    if (unit1.getHwnd(window1) && unit2.getHwnd(window2) && window1 != window2) return false;
    const bool rangeOnly1 = unit1.getRangeOnly(), rangeOnly2 = unit2.getRangeOnly();
    const long code1 = unit1.getTextCode(), code2 = unit2.getTextCode();
    const bool equation = code1 == TextCode::Equation || code2 == TextCode::Equation;
    // Form fields with different text count as different units, even where position or source
    // index would match.
    if (code1 == TextCode::FormField && code2 == TextCode::FormField &&
        unit1.gettextonlytext() != unit2.gettextonlytext())
        return false;
    // An equation may be held as a range in one unit and as an element in the other, so a mixed
    // pair goes on to the element comparison.
    if (rangeOnly1 != rangeOnly2 && !equation) return false;
    if (rangeOnly1 && rangeOnly2) return equalRangeInfo(unit1, unit2);
    if (!unit1.hasElem()) {
        traceError(u"No element in info1");
        return false;
    }
    if (!unit2.hasElem()) {
        traceError(u"No element in info2");
        return false;
    }
    // Both index and HTML must match, since elements of two documents can share an index. If
    // either unit lacks an index, the units count as different.
    if (unit1.hasSourceIndex() && unit2.hasSourceIndex())
        return unit1.getSourceIndex() == unit2.getSourceIndex() && unit1.html() == unit2.html();
    return false;
}

bool qlHtmlOpsClass::equalRangeInfo(const qlHtmlInfoClass& unit1,
                                    const qlHtmlInfoClass& unit2) const {
    trace(u"qlHtmlOpsClass::equalRangeInfo - entering");
    const auto fail = [](std::u16string_view why) {
        traceError(why);
        trace(u"qlHtmlOpsClass::equalRangeInfo - exiting (FALSE)");
        return false;
    };
    RangePtr range1, range2;
    trace(u" About to getRange1");
    if (!unit1.getRange(range1)) return fail(u" Failed getRange1");
    trace(u" About to getRange2");
    if (!unit2.getRange(range2)) return fail(u" Failed getRange2");
    qlRect at1, at2;
    if (!getRangeCoords(range1, at1)) return fail(u"equalRangeInfo - get rc1 failed");
    if (!getRangeCoords(range2, at2)) return fail(u"equalRangeInfo - get rc2 failed");
    // Only the top left corner of the first line counts: two ranges starting at (10,20) are equal
    // even if one ends at 90 and the other at 300. A difference is an ordinary answer, so it is
    // not traced as an error.
    if (at1.left != at2.left || at1.top != at2.top) return false;
    trace(u"Ranges are at same x,y pos");
    return true;
}

}  // namespace vl::htmlctrl
