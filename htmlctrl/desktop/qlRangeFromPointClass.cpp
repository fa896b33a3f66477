/*
 * Turns a screen point in a browser window into a unit record. build makes the point relative to
 * the window, and walkFrames follows it down through frames, gathering in a Hit the innermost
 * element, its page and the page's offset. readSpecialText then has the first say, for elements
 * read by something other than their text range; what it does not claim goes on to readTextRange.
 * Both zoom users, the hit test and the frame offsets, get the factor from getZoomFactor, so they
 * must keep treating it alike.
 */
#include "htmlctrl/desktop/qlRangeFromPointClass.h"

#include <cmath>

#include "htmlctrl/contained.h"
#include "htmlctrl/qlDebugLogClass.h"
#include "htmlctrl/qlMathPlayerClass.h"
#include "platform/base/text.h"
#include "platform/html/element_kinds.h"
#include "platform/win/registry.h"
#include "platform/win/window.h"

namespace vl::htmlctrl {
namespace {

// U+FFFF is a noncharacter in Unicode, which lets it mark a text that could not be read. The 0
// ends the string.
constexpr char16_t kUnreadText[] = {0xFFFF, 0};
constexpr long kFrameSearchStep = 2;

bool FailBuild(std::u16string_view exitTrace) {
    traceExitError(exitTrace);
    return false;
}

// The side of a rectangle, or nothing when it cannot be read.
template <class Read>
std::optional<long> SideOf(Read read) {
    return Contained(std::optional<long>(), read);
}

}  // namespace

// The element under the point and where its page lies in the document window.
struct qlRangeFromPointClass::Hit {
    ElementPtr element;
    std::u16string tag;
    DocumentPtr document;
    bool framed = false;
    // The sum over the frames passed on the way down; it stays 0 for an element of the top page.
    long offsetX = 0, offsetY = 0;  // window pixels
};

bool qlRangeFromPointClass::setPrefs(const qlPrefsClass* prefs) {
    m_prefs = prefs;
    m_ops.setPrefs(prefs);
    m_tagRules.setPrefs(prefs);
    return true;
}

double qlRangeFromPointClass::getZoomFactor() {
    namespace reg = win::registry;
    const auto factor = reg::ReadDword(
        reg::HKEY_CURRENT_USER, u"Software\\Microsoft\\Internet Explorer\\Zoom", u"ZoomFactor");
    // The exact factor: the page model lays pages out with it, so a rounded one misses.
    return factor ? *factor / 100000.0 : 0.0;
}

ElementPtr qlRangeFromPointClass::elementFromPointZoomed(const DocumentPtr& document, long x,
                                                         long y) const {
    if (!document) return nullptr;
    const double zoom = getZoomFactor();
    // A zoom of 0 means none is stored and leaves the point alone, which also avoids dividing by
    // zero. Adding 0.5 before the cut to long rounds to the nearest pixel: at zoom 1.25, x = 101
    // becomes 80.8, then 81.3, then 81.
    if (zoom > 0 && zoom != 1) {
        x = long(x * (1 / zoom) + 0.5);
        y = long(y * (1 / zoom) + 0.5);
    }
    auto element = Contained(ElementPtr(), [&] { return document->elementFromPoint(x, y); });
    if (element) m_helper.getInnerText(element);  // read as the browser's callers do; not used
    return element;
}

bool qlRangeFromPointClass::build(win::HWND window, long x, long y, qlHtmlInfoClass& unit,
                                  bool fullBuild) {
    trace(u"<qlRangeFromPointClass::build>");
    unit.setDoHilite(true);
    unit.setTextCode(TextCode::Point);
    unit.setHwnd(window);
    unit.setPoint(x, y);
    unit.setFramed(false);
    unit.setFromPoint(true);
    trace(u"Pre-docfromhwnd");
    Hit hit;
    if (!m_ops.ihtmlDocFromHwnd(window, hit.document))
        return FailBuild(u"qlRangeFromPointClass::build - failed ihtmldocfromhwnd");
    // The window rectangle is in screen coordinates too, so the difference is the point inside the
    // window: x = 350 with the left edge at 200 gives 150.
    const win::RECT bounds = win::GetWindowRect(window);
    trace(u"Pre-while loop");
    if (!walkFrames(x - bounds.left, y - bounds.top, unit, hit)) return false;
    // Set before the special texts are tried, because they return without reaching readTextRange,
    // which writes the offsets for ordinary text.
    if (hit.framed) {
        unit.setOffsetX(hit.offsetX);
        unit.setOffsetY(hit.offsetY);
    }
    bool result = false;
    // Two answers come back: the return value says that the element was one of the special kinds,
    // and result says whether it could be read. An image without readable text therefore ends the
    // build here and is not tried as ordinary text.
    if (readSpecialText(hit.element, hit.tag, {window, x, y, fullBuild}, unit, result))
        return result;
    // Asked after the special texts, so a tag on both lists can still give its special text.
    if (prefs().isListed(hit.tag, u"ignore")) return false;
    if (!readTextRange(hit, {window, x, y, fullBuild}, unit)) return false;
    trace(u"</qlRangeFromPointClass::build>");
    return true;
}

// Goes down through frames until the element under the point is none. Each frame's page is
// asked at the point relative to its own frame, so a frame in a frame finds its own text; where
// a frame's page has nothing at the point (below its content), the nearest element above the
// point in that page is the one read.
bool qlRangeFromPointClass::walkFrames(long x, long y, qlHtmlInfoClass& unit, Hit& hit) const {
    const double zoom = getZoomFactor() > 0 ? getZoomFactor() : 1.0;
    DocumentPtr document = hit.document;
    trace(u"Raw_elementfrompoint");
    ElementPtr element = elementFromPointZoomed(document, x, y);
    if (!element) return FailBuild(u"qlRangeFromPointClass::build - elementfrompoint NULL");
    for (;;) {
        auto read = m_helper.getTag(element);
        if (!read) return FailBuild(u"qlRangeFromPointClass::build - getTag failed");
        std::u16string tag = std::move(*read);
        if (!prefs().isListed(tag, u"frames")) {
            traceExit(u"not framed");
            hit.element = std::move(element);
            hit.tag = std::move(tag);
            hit.document = std::move(document);
            return true;
        }
        trace(u"framed");
        unit.setFramed(true);
        hit.framed = true;
        const auto frame =
            Contained(std::shared_ptr<html::FrameElement>(), [&] { return element->asFrame(); });
        const auto browser = Contained(
            BrowserPtr(), [&]() -> BrowserPtr { return frame ? frame->browser() : nullptr; });
        if (!browser) return FailBuild(u"qlRangeFromPointClass::build - getWebBrowser2 failed");
        trace(u"qi:frameelem2");
        trace(u"get boundingclient rect");
        const RectPtr rect = m_helper.getElementBoundingRect(element);
        if (!rect) return FailBuild(u"qlRangeFromPointClass::build - getElement2(1) failed");
        const auto left = SideOf([&] { return rect->left(); });
        const auto frameTop = SideOf([&] { return rect->top(); });
        if (!left || !frameTop)
            return FailBuild(u"qlRangeFromPointClass::build - getElement2(1) failed");
        // The frame's rectangle is in layout pixels of its parent's client area.
        hit.offsetX += std::lround(*left * zoom);
        // Offsets add up level by level while x and y stay the original window point. At zoom
        // 1.25, a frame at top 40 adds 50 and a frame inside it at top 80 adds 100. A point at y =
        // 400 is then 400 - 150 = 250 in the inner page, which the hit test turns into layout
        // pixel 200.
        hit.offsetY += std::lround(*frameTop * zoom);
        const DocumentPtr inner = m_helper.getDocFromBrowser(browser);
        if (!inner) return FailBuild(u"qlRangeFromPointClass::build - failed getwebbrowserdoc");
        trace(u"raw_elementfrompoint-frame");
        // Only the frame's own page is asked, higher up when nothing is at the point, so a
        // point in a frame never reads the page around it.
        const long fx = x - hit.offsetX;
        long fy = y - hit.offsetY;
        ElementPtr found = elementFromPointZoomed(inner, fx, fy);
        // Climbs in steps of 2 in the same column until something is hit or fy is no longer above
        // 0. Starting from 4 with nothing there, the page is asked at 4, 2 and 0, and then the
        // build fails.
        while (!found && fy > 0) {
            fy -= kFrameSearchStep;
            found = elementFromPointZoomed(inner, fx, fy);
        }
        if (!found) return FailBuild(u"Failed getting raw element from point");
        element = std::move(found);
        // The page has to change together with the element: readTextRange makes its range from the
        // body of this page and moves it to the element, which must belong to the same page.
        document = std::move(inner);
    }
}

// Alternative texts, titles, areas and form fields: true when the element is one of them, with
// the build's result in `result`.
bool qlRangeFromPointClass::readSpecialText(const ElementPtr& element, const std::u16string& tag,
                                            const Point& point, qlHtmlInfoClass& unit,
                                            bool& result) const {
    const auto& ini = prefs();
    const auto found = [&](long code, std::u16string text, std::u16string_view traceText) {
        unit.setTextCode(code);
        traceText.empty() ? void() : htmlctrl::traceText(traceText, text);
        unit.setText(std::move(text));
        unit.setElement(element);
        result = true;
        return true;
    };
    // Claims the element but fails the build. Neither the text code nor the element is set, so the
    // record keeps the Point code that build gave it.
    const auto unread = [&] {
        unit.setText(kUnreadText);
        result = false;
        return true;
    };
    std::u16string text;
    trace(u"imgtags check");
    if (ini.isListed(tag, u"imgtags")) {
        if (m_ops.getImgAltText(element, text))
            return found(TextCode::AltText, text, u"Got alt text");
        return unread();
    }
    // A missing title is no failure, unlike a missing image text: the element goes on to the
    // checks below and may end as ordinary text.
    if (ini.isListed(tag, u"titledthings") &&
        (m_ops.getElementTitle(element, text) || m_ops.getTitledThingText(element, text, 0))) {
        trace(u"Got title text");
        return found(TextCode::AltText, text, u"");
    }
    trace(u"areatags check");
    std::u16string areaTag;
    // The empty check keeps a blank setting from matching a blank tag. Both sides are lowered, so
    // AREA and area are the same.
    if (ini.getString(u"imagemap", u"areatag", areaTag) && !areaTag.empty() &&
        text::Lower(tag) == text::Lower(areaTag)) {
        if (m_ops.getAreaAltText(element, text))
            return found(TextCode::AltText, text, u"Got area alt text");
        return unread();
    }
    if (ini.isListed(tag, u"inputs")) {
        trace(u"qlRangeFromPointClass::build - checking for ignore tag");
        if (m_ops.isIgnoredElement(element)) {
            unread();
            traceExit(u"qlRangeFromPointClass::build - ignoring input element");
            return true;
        }
        trace(u"get form text");
        if (m_ops.getInputText(element, text, point.window, point.x, point.y)) {
            trace(u"Got form text");
            return found(TextCode::FormField, text, u"");
        }
        return unread();
    }
    if (qlMathPlayer().isMathElement(element)) {
        trace(u"isMathElement");
        result = readEquation(element, unit, point.fullBuild);
        return true;
    }
    if (qlMathPlayer().isMathElementNoHighlight(element)) {
        qlMathPlayer().getEnglishText(element, text);
        return found(TextCode::AltText, text, u"");
    }
    return false;
}

bool qlRangeFromPointClass::readEquation(const ElementPtr& element, qlHtmlInfoClass& unit,
                                         bool fullBuild) const {
    unit.setTextCode(TextCode::Equation);
    unit.setElement(element);
    if (!fullBuild) {
        trace(u"NOT fullbuild - math");
        unit.setText(u"Math equation");
        traceExit(u"END of NOT fullbuild - math");
        return true;
    }
    trace(u"fullbuild - math");
    auto& equation = qlMathPlayer();
    // The element must be handed over before the text is asked for, since getEquationText takes no
    // element of its own.
    equation.getFromElement(element);
    std::u16string text;
    equation.getEquationText(text);
    traceText(u"English text", text);
    unit.setText(std::move(text));
    const RangePtr range = m_helper.getElementRange(element);
    // The range is optional: without one the equation is still read, but it is not scrolled to and
    // the record gets no range here.
    if (range) {
        m_ops.scrollRangeIntoView(range, 1);
        unit.setRange(range);
    }
    traceExit(u"END of fullbuild - math");
    return true;
}

// The element's own text range and rectangle; for an element the page gives no range, the
// accessible text at the point, read but never painted.
bool qlRangeFromPointClass::readTextRange(const Hit& hit, const Point& point,
                                          qlHtmlInfoClass& unit) const {
    trace(u"Qi: plem2");
    const ElementPtr body = m_helper.getBody(hit.document);
    if (!body) return FailBuild(u"Failed to get body element");
    const BodyPtr bodyElement = m_helper.getBodyElement(body);
    if (!bodyElement) return FailBuild(u"Failed getting actual body element");
    trace(u"Raw create text range in ::build");
    const RangePtr range = m_helper.createBodyRange(bodyElement);
    if (!range) return FailBuild(u"Failed to raw_createTextRange");
    trace(u"build - move to element text");
    // The range starts as the whole body and is moved onto the element. When the page refuses, the
    // accessible text is asked for at the screen point, not the window point, and an empty answer
    // counts as failure. This way out sets neither range, element nor bounds.
    if (!Contained(false, [&] { return range->moveToElementText(*hit.element); })) {
        traceExitError(u"Failed at movetoelement");
        std::u16string text;
        if (!m_ops.accTextFromPoint(point.window, point.x, point.y, text, 0) || text.empty())
            return false;
        unit.setText(std::move(text));
        unit.setTextCode(TextCode::SpeakOnly);
        unit.setRangeOnly(false);
        return true;
    }
    trace(u"build:: set range");
    unit.setRange(range);
    trace(u"build:: set element");
    unit.setElement(hit.element);
    trace(u"build:: get bounding rect");
    qlRect bounds;
    // The range and element are already in the record at this point, so a failure here returns
    // false with both still set.
    if (!m_ops.getElementRect(hit.element, bounds))
        return FailBuild(u"getelementboundingrect failed");
    unit.setBounds(bounds);
    unit.setOffsetX(hit.offsetX);
    unit.setOffsetY(hit.offsetY);
    unit.setDocument(hit.document);
    return true;
}

}  // namespace vl::htmlctrl
