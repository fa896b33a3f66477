// Hover tracking of the reading engine: which unit is under the pointer, its feedback, and when
// it has rested there long enough to be read. Every line it writes is a hover line.
#include "htmlctrl/desktop/qlEngine.h"
#include "htmlctrl/desktop/qlWindowFinderClass.h"
#include "htmlctrl/qlDebugLogClass.h"
#include "htmlctrl/string_functions.h"
#include "platform/win/window.h"

namespace vl::htmlctrl {
namespace {

// Logs the reason and gives back false, so a refusal fits in one return statement.
bool HoverFails(std::u16string_view line) {
    traceHover(line);
    return false;
}

// The left and top edges count as inside, the right and bottom edges as outside, so two rows that
// share an edge never both hold a point. With top 100 and bottom 118, y = 117 is inside and y =
// 118 already belongs to the row below.
bool Inside(const qlRect& r, long x, long y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

std::u16string Quoted(std::u16string_view label, const std::u16string& a, const std::u16string& b) {
    std::u16string line(label);
    line += u" \"" + a + u"\" \"" + b + u"\"";
    return line;
}

}  // namespace

// Marks the current unit as ready to be read. m_settled also acts as a latch: while it is set, the
// same-element functions only repaint, and enterHoverUnit clears it when another unit is entered.
// The form field handlers call this directly, without waiting for the settle count.
void qlEngine::settle() {
    m_settled = true;
    m_focusChanged = true;
    m_ready = true;
}

// Decides by window class whether the point can be hovered at all. A page window is accepted
// outright and remembered in m_lastHoverableWindow. A combo, drop-down or list box is accepted
// only if it runs on the same thread as that remembered window, so one met before any page window
// has been hovered is refused.
bool qlEngine::isHoverable(long x, long y) {
    traceHover(u"qlEngine::isHoverable - enter");
    const auto& finder = qlWindowFinder();
    const win::HWND window = finder.windowFromPoint(x, y);
    if (!window) return HoverFails(u"qlEngine::isHoverable - exit FALSE (no window)");
    if (finder.isIEWindow(window)) {
        // This is the reference for the thread comparison below, so it must be stored before
        // returning.
        m_lastHoverableWindow = window;
        traceHover(u"qlEngine::isHoverable - exit TRUE (ie class)");
        return true;
    }
    bool list = false;
    if (finder.isIECombo(window)) {
        traceHover(u"qlEngine::isHoverable - TRUE (combo)");
        list = true;
    } else if (finder.isIEComboDropDown(window)) {
        traceHover(u"qlEngine::isHoverable - TRUE (combo dd)");
        list = true;
    } else if (finder.isIEListBox(window)) {
        traceHover(u"qlEngine::isHoverable - TRUE (listbox)");
        list = true;
    }
    // Checked before the list test, because these windows are accepted with no thread comparison
    // and without being lists.
    if (finder.isFlash(window) || finder.isIE7QuickTabs(window)) {
        traceHover(u"qlEngine::isHoverable - exit TRUE (FLASH!)");
        return true;
    }
    if (!list) return HoverFails(u"Not a list, can't hover");
    traceHover(u"List, might hover");
    // The thread ids are compared, not the process ids: two windows of one process on different
    // threads do not match. The null test comes first, so the second lookup is made only with a
    // remembered window.
    if (m_lastHoverableWindow && win::GetWindowThreadProcessId(window).thread ==
                                     win::GetWindowThreadProcessId(m_lastHoverableWindow).thread) {
        traceHover(u"qlEngine::isHoverable - exit TRUE (Process ID match");
        return true;
    }
    return HoverFails(u"qlEngine::isHoverable - exit FALSE thread mismatch");
}

// A window in the foreground passes whatever the setting is; m_allowBackgroundHover matters only
// for the others.
bool qlEngine::isForegroundWindow(win::HWND window) const {
    const bool foreground = qlWindowFinder().isInForegroundWindow(window);
    traceBool(u"qlEngine::isForegroundWindow", foreground);
    if (foreground) {
        traceHover(u"qlEngine::isForegroundWindow - foreground window, TRUE");
        return true;
    }
    if (m_allowBackgroundHover) {
        traceHover(u"qlEngine::isForegroundWindow - allow background hover");
        return true;
    }
    return HoverFails(u"qlEngine::isForegroundWindow - background window, FALSE");
}

// One pass of hover tracking for a pointer position. Windows that are not page windows go to
// hoverFormElements and return from there. Page windows must be idle and pass the foreground test,
// and then one of four functions runs, chosen by whether the point changed since the last full
// pass and by m_contRead.
bool qlEngine::hover(long x, long y) {
    traceHover(u"qlEngine::hover - enter");
    // Cleared on each pass, so that a stop requested by enterHoverUnit in an earlier pass does not
    // linger.
    m_stopSpeech = false;
    if (!isHoverable(x, y)) return HoverFails(u"qlEngine::hover - isHoverable FALSE");
    const win::HWND window = qlWindowFinder().windowFromPoint(x, y);
    std::u16string className;
    qlWindowFinder().getClassName(window, className);
    traceText(u"Window class at cursor", className);
    if (!qlWindowFinder().isIEWindow(window)) {
        traceHover(u"Window class at NOT IE");
        return hoverFormElements(window, x, y);
    }
    traceHover(u"Window class at cursor IS IE");
    // Over the page the remembered row rectangle no longer applies. Without it hoverDropDown skips
    // its same-text test, so returning to a drop-down can read the same row again. m_lastFormText
    // is left alone here.
    m_haveDropDownRect = false;
    win::HWND sessionWindow = 0;
    // A session with no window counts as a session in another window, so both cases report a focus
    // change.
    if (m_canUnhighlight && (!m_session.getHwnd(sessionWindow) || sessionWindow != window))
        m_focusChanged = true;
    traceHover(u"qlEngine::hover - ihtmlIsWindowBusy");
    // Tested before any unit is built from the page, since building one queries the document
    // behind this window.
    if (m_htmlOps.ihtmlIsWindowBusy(window)) return HoverFails(u"qlEngine::hover - BUSY");
    // Hover limited to the foreground window unless background hover is allowed.
    if (!isForegroundWindow(window)) return false;
    traceHover(u"Calling hover sub functions");
    bool result = false;
    if (x == m_lastX && y == m_lastY) {
        traceHover(u"...X + Y not changed");
        result =
            m_contRead ? hoverNoMouseMoveContRead(x, y, window) : hoverNoMouseMove(x, y, window);
    } else {
        traceHover(u"...X + Y changed");
        result = m_contRead ? hoverMouseMovedContRead(x, y, window) : hoverMouseMoved(x, y, window);
    }
    // takeDropDown has put the row straight into m_speakInfo, so the row is recognised there and
    // not in m_hover. It settles at once, without the threshold count, and the ready point keeps a
    // still pointer from settling the same row again on the next pass.
    if (m_speakInfo.getTextCode() == TextCode::DropDownText) {
        traceHover(u"<combo box 2>");
        // A move in either direction is a new row: straight down a list reads each row.
        if (x != m_readyX || y != m_readyY) {
            settle();
            traceHover(u"Readytospeak TRUE - combo dd 2");
            m_readyX = x;
            m_readyY = y;
            return true;
        }
        traceHover(u"</combo box 2>");
    }
    // Stored last, because the functions above still compare against the previous point. A pass
    // that returned early leaves the old point in place: if the pointer goes from (10, 10) to (12,
    // 10) while the page is busy, the next pass at (12, 10) is still treated as a move.
    m_lastX = x;
    m_lastY = y;
    traceInt(u"RetVal", result);
    traceHover(u"qlEngine::hover");
    return result;
}

// Hands a drop-down row to speech without making it the hovered unit. The old feedback is removed
// and m_hover stops being live, so its settle count cannot go on. It returns true in all cases,
// which lets callers return its result directly; hover() then settles the row.
bool qlEngine::takeDropDown(const qlHtmlInfoClass& unit) {
    m_speakInfo.clone(unit);
    m_htmlOps.unpaint(m_hover);
    m_hover.clearLive();
    return true;
}

// Handles a moved pointer. If the point is still within the live unit, the move counts towards
// settling just as a still pointer does, so what matters is staying in the unit and not holding
// the mouse still. Otherwise the old feedback goes and the new unit is entered.
bool qlEngine::hoverMouseMoved(long x, long y, win::HWND window) {
    traceHover(u"qlEngine::hoverMouseMoved");
    qlHtmlInfoClass unit;
    if (!constructInfoObj(unit, x, y, window))
        return HoverFails(u"qlEngine::hoverMouseMoved - construct info obj failed");
    if (m_haveSession) {
        traceHover(u"have start info");
        // The session has to go before hoverInNewElement runs, because that function refuses a
        // unit equal to a current session.
        if (m_canUnhighlight) m_haveSession = false;
    }
    traceHover(u"check islive");
    if (m_hover.isLive()) {
        if (equal(m_hover, unit)) {
            traceHover(u"qlEngine::hoverMouseMoved - exiting through hoverInSameElement");
            return hoverInSameElement(x, y);
        }
        // Must come before hoverInNewElement, which clones the new unit over m_hover; after that
        // the old unit could no longer be unpainted.
        m_htmlOps.unpaint(m_hover);
    }
    traceHover(u"qlEngine::hoverMouseMoved - exiting through hoverInNewElement");
    return hoverInNewElement(x, y, window);
}

// Handles a pointer that stayed where it was. Without a live unit there is nothing to count, which
// is also what keeps a sentence that has settled from being counted again while the pointer rests
// on it.
bool qlEngine::hoverNoMouseMove(long x, long y, win::HWND window) {
    traceHover(u"qlEngine::hoverNoMouseMove - enter");
    if (!m_hover.isLive()) return HoverFails(u"qlEngine::hoverNoMouseMove - isLive==FALSE");
    traceHover(u"qlEngine::hoverNoMouseMove - isLive==TRUE");
    qlHtmlInfoClass unit;
    if (!constructInfoObj(unit, x, y, window))
        return HoverFails(u"qlEngine::hoverNoMouseMove - constructInfoObj failed");
    if (unit.getTextCode() == TextCode::DropDownText) {
        takeDropDown(unit);
        traceHover(u"qlEngine::hoverNoMouseMove - got combo drop down");
        return true;
    }
    if (m_haveSession) {
        traceHover(u"qlEngine::hoverNoMouseMove - have start info");
        // When the highlight may not be removed, resting on the session's own unit reports success
        // without counting, so it does not settle a second time. Resting on another unit ends the
        // session and goes on below.
        if (!m_canUnhighlight) {
            traceHover(u"qlEngine::hoverNoMouseMove - can unhilite=false");
            if (equal(unit, m_session)) {
                traceHover(u"qlEngine::hoverNoMouseMove - equalinfo");
                return true;
            }
            m_haveSession = false;
        }
    }
    if (!m_haveSession) traceHover(u"qlEngine::hoverNoMouseMove - no start info");
    if (equal(m_hover, unit)) {
        traceHover(u"qlEngine::hoverNoMouseMove - exiting for hover in SAME element");
        return hoverInSameElement(x, y);
    }
    traceHover(u"qlEngine::hoverNoMouseMove - identical info objects");
    if (x != m_lastX || y != m_lastY) {
        traceHover(u"qlEngine::hoverNoMouseMove - exiting for hover in NEW element");
        return hoverInNewElement(x, y, window);
    }
    // Reached when the unit under a still pointer no longer equals m_hover. Nothing is painted or
    // counted, and m_hover stays as it was.
    return HoverFails(u"qlEngine::hoverNoMouseMove - co-ordinates not changed, exiting");
}

// Makes the unit already cloned into m_hover the live one: painted, with the count reset and the
// latch of settle() released. Callers must clone first, since both the painting and the comparison
// with m_speakInfo use m_hover.
void qlEngine::enterHoverUnit() {
    m_htmlOps.paint(m_hover);
    m_hover.setLive();
    resetSettleCount();
    m_settled = false;
    // Leaving the unit being read ends its speech.
    if (m_canUnhighlight && !equal(m_hover, m_speakInfo)) {
        m_stopSpeech = true;
        unHighlightCurrentRange();
        m_speechHighlight = false;
    }
}

// Builds the unit afresh from the point instead of taking the caller's, then sorts out what cannot
// become the hovered unit: drop-down rows, the session's own unit, and ranges that contain form
// inputs. What remains is cloned into m_hover and entered.
bool qlEngine::hoverInNewElement(long x, long y, win::HWND window) {
    traceHover(u"qlEngine::hoverInNewElement - enter");
    qlHtmlInfoClass unit;
    if (!constructInfoObj(unit, x, y, window))
        return HoverFails(u"qlEngine::hoverInNewElement - failed building infoObj");
    if (unit.getTextCode() == TextCode::Ignore)
        return HoverFails(u"qlEngine::hoverInNewElement - ignore text");
    if (unit.getTextCode() == TextCode::DropDownText) {
        takeDropDown(unit);
        traceHover(u"qlEngine::hoverInNewElement - ignore text");
        return true;
    }
    traceHover(u"startinfo check");
    if (m_haveSession) {
        traceHover(u"have startinfo");
        // A unit that the session already stands for is not offered for reading again.
        if (equal(m_session, unit))
            return HoverFails(u"qlEngine::hoverInNewElement - equalinfo failed");
    }
    m_hover.clone(unit);
    traceHover(u"cloned info");
    RangePtr range;
    // This test reads the range from m_hover, so the clone has already happened when it refuses.
    // The unit is then held there but is neither painted nor made live by this function.
    if (m_hover.getTextCode() == TextCode::Range && m_hover.getRange(range) &&
        m_tagRules.rangeHasFormInputs(range))
        return HoverFails(u"qlEngine::hoverInNewElement - range contains form tags - FALSE");
    enterHoverUnit();
    traceHover(u"qlEngine::hoverInNewElement");
    return true;
}

// Counts one more pass within the same unit and settles it when the count reaches
// m_settleThreshold. With a threshold of 3, passes 1 and 2 only repaint, pass 3 settles, and later
// passes repaint because m_settled is set.
bool qlEngine::hoverInSameElement(long x, long y) {
    ++m_settleCount;
    traceInt(u"qlEngine::hoverInSameElement - enter", m_settleCount);
    if (m_settleCount < m_settleThreshold || m_settled) {
        traceHover(u"didn't trigger settle");
        m_htmlOps.paint(m_hover);
    } else {
        traceHover(u"triggered settle");
        settle();
        traceHover(u"Readytospeak TRUE - hoverInSameElement");
        m_readyX = x;
        m_readyY = y;
        const long code = m_hover.getTextCode();
        // These units stop being live once settled, so a pointer that stays still is turned away
        // by hoverNoMouseMove. Units with other codes stay live and keep being repainted.
        if (code == TextCode::Range || code == TextCode::SpeakOnly || code == TextCode::Equation)
            m_hover.clearLive();
    }
    traceHover(u"qlEngine::hoverInSameElement");
    return true;
}

// The moved-pointer step for continuous reading. Unlike hoverMouseMoved it compares the unit with
// the session before dropping it, so moving about inside the session's unit does not end the
// session by itself.
bool qlEngine::hoverMouseMovedContRead(long x, long y, win::HWND window) {
    qlHtmlInfoClass unit;
    if (!constructInfoObj(unit, x, y, window)) return false;
    if (unit.getTextCode() == TextCode::DropDownText) return takeDropDown(unit);
    if (m_haveSession) {
        if (!equal(unit, m_session)) {
            m_haveSession = false;
        } else if (m_canUnhighlight) {
            // The unit is both the session's and the one in m_speakInfo, so there is nothing new
            // to start.
            if (equal(unit, m_speakInfo)) return false;
            // hoverInNewElementContRead refuses a unit equal to a current session, so the session
            // must be dropped first for this unit to be entered.
            m_haveSession = false;
            return hoverInNewElementContRead(x, y, window);
        }
    }
    if (m_hover.isLive()) {
        if (equal(m_hover, unit)) return hoverInSameElementContRead(x, y);
        m_htmlOps.unpaint(m_hover);
    }
    return hoverInNewElementContRead(x, y, window);
}

bool qlEngine::hoverNoMouseMoveContRead(long x, long y, win::HWND window) {
    if (!m_hover.isLive()) return false;
    qlHtmlInfoClass unit;
    if (!constructInfoObj(unit, x, y, window)) return false;
    if (unit.getTextCode() == TextCode::DropDownText) return takeDropDown(unit);
    // Counts only away from the point that last settled, and only for a unit other than the
    // session's. Otherwise the pass succeeds without counting, so a resting pointer does not
    // trigger the same unit over and over.
    if ((x != m_readyX || y != m_readyY) && (!m_haveSession || !equal(unit, m_session)))
        return hoverInSameElementContRead(x, y);
    return true;
}

// Applies the same refusals as hoverInNewElement, but quietly, and shares enterHoverUnit with it.
bool qlEngine::hoverInNewElementContRead(long x, long y, win::HWND window) {
    qlHtmlInfoClass unit;
    if (!constructInfoObj(unit, x, y, window)) return false;
    if (unit.getTextCode() == TextCode::DropDownText) return takeDropDown(unit);
    if (m_haveSession && equal(m_session, unit)) return false;
    m_hover.clone(unit);
    RangePtr range;
    if (m_hover.getTextCode() == TextCode::Range && m_hover.getRange(range) &&
        m_tagRules.rangeHasFormInputs(range))
        return false;
    enterHoverUnit();
    return true;
}

bool qlEngine::hoverInSameElementContRead(long x, long y) {
    ++m_settleCount;
    if (m_settleCount < m_settleThreshold || m_settled) {
        m_htmlOps.paint(m_hover);
        return true;
    }
    settle();
    traceHover(u"Readytospeak TRUE - hoverInSameElementContRead");
    m_readyX = x;
    m_readyY = y;
    const long code = m_hover.getTextCode();
    // Unlike hoverInSameElement, this leaves a SpeakOnly unit live after it settles.
    if (code == TextCode::Range || code == TextCode::Equation) m_hover.clearLive();
    return true;
}

// Builds the unit under the point; the hover functions for page windows all start from it. The
// first build only classifies the place: Point means plain text that still has to be narrowed to a
// sentence, while other codes already describe an element. Ignore counts as a failure, so callers
// see no unit there.
bool qlEngine::constructInfoObj(qlHtmlInfoClass& unit, long x, long y, win::HWND window) {
    traceHover(u"qlEngine::constructInfoObj - enter");
    if (!m_fromPoint.build(window, x, y, unit, false))
        return HoverFails(u"qlEngine::constructInfoObj - frompoint.build failed");
    if (unit.getTextCode() == TextCode::Ignore)
        return HoverFails(u"qlEngine::constructInfoObj - TXTCODE_IGNORE");
    bool result = false;
    if (unit.getTextCode() == TextCode::Point) {
        traceHover(u"constructInfoObjText");
        result = constructInfoObjText(unit, x, y, window);
    } else {
        traceHover(u"constructInfoObjOther");
        result = constructInfoObjOther(unit);
    }
    traceInt(u"Return value", result);
    traceHover(u"qlEngine::constructInfoObj - end");
    return result;
}

// Turns a point in text into a sentence range, or into accessible text when no range can be built
// there. Empty accessible text is a failure, so no unit without words is passed on by that route.
bool qlEngine::constructInfoObjText(qlHtmlInfoClass& unit, long x, long y, win::HWND window) {
    traceHover(u"qlEngine::constructInfoObjText - enter");
    RangePtr sentence;
    if (m_htmlOps.buildRangeFromPoint(window, x, y, sentence)) {
        // The range and code are set before allowThisHighlight is asked, because it compares the
        // unit with the current highlight.
        unit.setRange(sentence);
        unit.setRangeOnly(true);
        unit.setTextCode(TextCode::Range);
        if (!allowThisHighlight(unit)) return HoverFails(u"Not allowing this hilite");
        traceHover(u"qlEngine::constructInfoObjText - end");
        return true;
    }
    traceHover(u"buildrangefrompoint failed");
    std::u16string text;
    if (!m_htmlOps.accTextFromPoint(window, x, y, text, 0))
        return HoverFails(u"qlEngine::constructInfoObjText - acc text failed");
    if (text.empty()) return HoverFails(u"qlEngine::constructInfoObjText - acc text blank");
    traceHover(u"qlEngine::constructInfoObjText - acc text from point");
    unit.setText(std::move(text));
    unit.setTextCode(TextCode::SpeakOnly);
    unit.setRangeOnly(false);
    // This changes m_hover and not just the unit being built. hoverMouseMoved tests isLive after
    // the build, so for accessible text it takes the new-element path instead of adding to the
    // settle count.
    m_hover.clearLive();
    traceHover(u"qlEngine::constructInfoObjText - got acc text");
    return true;
}

bool qlEngine::constructInfoObjOther(qlHtmlInfoClass& unit) {
    if (!allowThisHighlight(unit)) return HoverFails(u"Not allowing this highlight");
    unit.setRangeOnly(false);
    return true;
}

// Decides whether a unit may be hovered while something is highlighted. With m_hoverOverHighlight
// set, or with no highlighted element or equation, everything is allowed and the checks further
// down are not reached. Otherwise the highlighted unit itself, a unit without an element and an
// ignored element are refused.
bool qlEngine::allowThisHighlight(const qlHtmlInfoClass& unit) const {
    traceHover(u"allowThisHighlight - enter");
    if (m_hoverOverHighlight) {
        traceHover(u"Allowing hover over hilite - no work to do here");
        return true;
    }
    traceHover(u"allowThisHighlight - not allowing hover over hilite");
    // An equation counts as a highlight even when it has no element, hence the second test.
    if (!m_highlighted.hasElem() && m_highlighted.getTextCode() != TextCode::Equation) {
        traceHover(u"allowThisHighlight - Current hilite has no element");
        return true;
    }
    if (m_canUnhighlight && equal(unit, m_highlighted))
        return HoverFails(u"allowThisHighlight - not allowing - range same as highlight");
    ElementPtr element;
    if (!unit.getElement(element))
        return HoverFails(u"allowThisHighlight - not allowing - error retrieving element");
    if (m_htmlOps.isIgnoredElement(element))
        return HoverFails(u"allowThisHighlight - vl ignore tag");
    traceHover(u"allowThisHighlight - exit (allowing)");
    return true;
}

// Picks the handler by window class. A window that isHoverable accepted solely through
// isIE7QuickTabs has no handler here and ends in false.
bool qlEngine::hoverFormElements(win::HWND window, long x, long y) {
    traceHover(u"qlEngine::hoverFormElements - enter");
    const auto& finder = qlWindowFinder();
    if (finder.isIECombo(window)) return hoverComboBox(window, x, y);
    if (finder.isIEComboDropDown(window)) return hoverDropDown(window, x, y);
    if (finder.isIEListBox(window)) return hoverListBox(window, x, y);
    if (finder.isFlash(window)) return hoverFlash(window, x, y);
    return HoverFails(u"qlEngine::hoverFormElements - exit FALSE");
}

// Reads the combo's text and makes it ready at once, unless it is blank or the same as the last
// form text. The return value is true even when nothing new was found, so it does not tell whether
// there is something to read.
bool qlEngine::hoverComboBox(win::HWND window, long x, long y) {
    traceHover(u"qlEngine::hoverFormElements - is combo");
    m_htmlOps.unpaint(m_hover);
    qlHtmlInfoClass unit;
    bool ok = m_htmlOps.getComboText(window, x, y, unit);
    const std::u16string& text = unit.gettextonlytext();
    traceText(u"-> Got combo text", text);
    if (ok) {
        traceHover(u"-> ok to proceed #1");
        traceHover(Quoted(u"->", text, m_lastFormText));
        if (text == m_lastFormText) {
            ok = false;
            traceHover(u"-> text same as last time");
        } else if (text.empty()) {
            ok = false;
            traceHover(u"-> Text is blank, do nuffink");
        }
    }
    if (ok) {
        traceHover(u"-> ok to proceed #2");
        m_speakInfo.clone(unit);
        unHighlightCurrentRange();
        settle();
        traceHover(u"Readytospeak TRUE - hoverFormElements");
        m_haveDropDownRect = false;
        // The text is remembered only together with a rectangle. If the bounds cannot be had, the
        // memory stays empty and the same combo text is accepted again on the next pass.
        m_lastFormText.clear();
        if (m_htmlOps.getWindowBounds(window, m_dropDownRect)) {
            traceHover(u"-> got combo rect");
            m_haveDropDownRect = true;
            m_lastFormText = text;
            traceHover(u"qlEngine::hoverFormElements - got Combo Text");
        }
    }
    traceHover(u"qlEngine::hoverFormElements - is combo");
    return true;
}

// Reads the row under the pointer. A row counts as already read only if the point is still in the
// remembered row rectangle and the text is unchanged, so two neighbouring rows with equal labels
// are each read. Unlike the combo and list box handlers, it returns whether a row was taken.
bool qlEngine::hoverDropDown(win::HWND window, long x, long y) {
    traceHover(u"qlEngine::hoverFormElements - is comboDD");
    m_htmlOps.unpaint(m_hover);
    bool in = false;
    if (m_haveDropDownRect) {
        traceHover(u"-> got combo rect");
        // The rectangle may come from the combo itself, the last drop-down row or a list box item,
        // since the three handlers share m_dropDownRect.
        if (Inside(m_dropDownRect, x, y)) {
            traceHover(u"-> point is in rectangle");
            in = true;
        }
    }
    qlHtmlInfoClass unit;
    bool ok = m_htmlOps.getComboDDText(window, x, y, unit);
    const std::u16string& text = unit.gettextonlytext();
    traceText(u"-> combo dd text", text);
    if (ok && m_haveDropDownRect && in) {
        traceText(u"ComboDD text", text);
        if (text == m_lastFormText) {
            traceHover(u"qlEngine::hoverFormElements - text same as last time");
            ok = false;
        } else if (text.empty()) {
            traceHover(u"-> Text is blank, do nuffink");
            ok = false;
        }
    }
    if (ok) {
        traceHover(u"-> ok to proceed with combo dd fetch");
        m_speakInfo.clone(unit);
        unHighlightCurrentRange();
        settle();
        traceHover(u"Readytospeak TRUE - comboDD");
        if (m_htmlOps.getListboxItemRect(window, m_dropDownRect, x, y)) {
            m_haveDropDownRect = true;
            m_lastFormText = text;
            traceHover(u"qlEngine::hoverFormElements - got ComboDD Text");
        }
    }
    traceInt(u"qlEngine::hoverFormElements - is comboDD", ok);
    return ok;
}

// Recognises a repeat by text and window together: the same label in another list box is read
// again, while moving between equal labels within one list box is not.
bool qlEngine::hoverListBox(win::HWND window, long x, long y) {
    traceHover(u"qlEngine::hoverFormElements - is listbox");
    m_htmlOps.unpaint(m_hover);
    qlHtmlInfoClass unit;
    bool ok = m_htmlOps.getListboxText(window, x, y, unit);
    const std::u16string& text = unit.gettextonlytext();
    traceHover(u"-> got list box text");
    if (ok) {
        traceHover(Quoted(u"->", text, m_lastFormText));
        traceHex(u"-> list window", long(window));
        traceHex(u"-> last list window", long(m_lastListWindow));
        if (text == m_lastFormText && window == m_lastListWindow) ok = false;
        if (text.empty()) {
            ok = false;
            traceHover(u"-> Text is blank, do nuffink");
        }
        // Recorded even when the text was a repeat or blank, so the next comparison is with the
        // list box last looked at and not the one last read.
        m_lastListWindow = window;
    }
    if (ok) {
        traceHover(u"-> ok to proceed!");
        m_speakInfo.clone(unit);
        unHighlightCurrentRange();
        settle();
        traceHover(u"Readytospeak TRUE - dd rect");
        traceHover(u"-> getting dd rect");
        if (m_htmlOps.getListboxItemRect(window, m_dropDownRect, x, y)) {
            m_haveDropDownRect = true;
            m_lastFormText = text;
            traceHover(u"qlEngine::hoverFormElements - got Listbox Text");
        }
    }
    traceHover(u"qlEngine::hoverFormElements - is listbox");
    return true;
}

// Recognises a repeat by the unit's bounds and not by its text: all four edges must match the last
// ones read. Starting a unit in a page or form window clears m_flashRectValid, after which the
// same area is read again.
bool qlEngine::hoverFlash(win::HWND window, long x, long y) {
    traceHover(u"qlEngine::hoverFormElements - is FLASH start");
    m_htmlOps.unpaint(m_hover);
    qlHtmlInfoClass unit;
    if (m_htmlOps.getFlashText(window, x, y, unit)) {
        qlRect bounds;
        unit.getBounds(bounds);
        const bool same = m_flashRectValid && bounds.left == m_flashRect.left &&
                          bounds.top == m_flashRect.top && bounds.right == m_flashRect.right &&
                          bounds.bottom == m_flashRect.bottom;
        if (!same) {
            m_speakInfo.clone(unit);
            unHighlightCurrentRange();
            settle();
            traceHover(u"Readytospeak TRUE - Flash");
            m_flashRect = bounds;
            m_flashRectValid = true;
        }
    }
    traceText(u"qlEngine::hoverFormElements - is FLASH end", unit.gettextonlytext());
    return true;
}

}  // namespace vl::htmlctrl
