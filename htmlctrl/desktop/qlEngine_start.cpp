// Starting a unit and stepping on by sentence.
#include "htmlctrl/contained.h"
#include "htmlctrl/desktop/qlEngine.h"
#include "htmlctrl/desktop/qlWindowFinderClass.h"
#include "htmlctrl/qlDebugLogClass.h"
#include "htmlctrl/string_functions.h"
#include "platform/html/document.h"

namespace vl::htmlctrl {
namespace {

// Does for the start and stepping functions what HoverFails does for hover, but writes an ordinary
// trace line.
bool StartFails(std::u16string_view line) {
    trace(line);
    return false;
}

// The units that reading goes on from, to the next unit of the page: every unit that stands for
// a place in the page. A name spoken in place of an element's text (a title, an alternative
// text), or accessible text, goes on after the element as a sentence or a form field does.
bool ReadsOnFrom(long code) {
    // Both fastForward and canFastForward ask this, so a code added here changes both together.
    // rewind keeps a shorter list of its own.
    return code == TextCode::Range || code == TextCode::AltText || code == TextCode::FormField ||
           code == TextCode::SpeakOnly || code == TextCode::Equation;
}

}  // namespace

// Starts reading from a window instead of a point. The unit is built apart, so a failed build
// leaves m_speakInfo as it was. Marking it range-only is what lets fastForward and rewind step on
// from it by sentence, and m_ranger is rebuilt so that it matches the new range.
bool qlEngine::initFromHwnd(win::HWND window) {
    trace(u"qlEngine::initFromHwnd - enter");
    qlHtmlInfoClass unit;
    trace(u"qlEngine::initFromHwnd - m_fromHwnd.build");
    if (!m_fromHwnd.build(window, unit))
        return StartFails(u"qlEngine::initFromHwnd - m_fromHwnd.build failed");
    trace(u"qlEngine::initFromHwnd - setRangeOnly");
    unit.setRangeOnly(true);
    trace(u"qlEngine::initFromHwnd - clone");
    m_speakInfo.clone(unit);
    trace(u"qlEngine::initFromHwnd - getRange");
    RangePtr range;
    m_speakInfo.getRange(range);
    trace(u"qlEngine::initFromHwnd - buildfromrange");
    m_ranger.buildFromRange(range);
    trace(u"qlEngine::initFromHwnd - exit");
    return true;
}

bool qlEngine::fastForward() {
    // Done before the checks, so the highlight is taken away even when the step then fails.
    unHighlightCurrentRange();
    win::HWND hover = 0, current = 0;
    // The same test as hoverWindowMismatch: if the pointer's unit is in another window than the
    // unit being read, there is no stepping on.
    if (m_hover.getHwnd(hover) && (!m_speakInfo.getHwnd(current) || current != hover)) return false;
    trace(u"qlEngine::fastForward - enter");
    trace(u"qlEngine::fastForward - checking hasrange");
    if (!m_speakInfo.hasRange())
        return StartFails(u"qlEngine::fastForward - no start range stored");
    const long code = m_speakInfo.getTextCode();
    if (!ReadsOnFrom(code)) return false;
    trace(u"qlEngine::fastForward - getRangeOnly");
    if (m_speakInfo.getRangeOnly()) {
        trace(u"qlEngine::fastForward - calling ffwdsentence");
        return ffwdSentence();
    }
    // Only a Range unit has to be range-only to be stepped from. A form field or alternative text
    // goes on regardless, while a Range without that mark is refused below.
    if (code != TextCode::Range) return ffwdSentence();
    return StartFails(u"qlEngine::fastForward - abort, element range");
}

// Moves on by one unit. The range is fetched first to make sure there is a place to go on from;
// getNext then works on m_speakInfo and m_ranger themselves, where canFastForward gives it copies.
bool qlEngine::ffwdSentence() {
    trace(u"qlEngine::ffwdSentence - start");
    trace(u"ffwdsentence - got start range");
    trace(u"ffwdsentence - getting range");
    RangePtr range;
    if (!m_speakInfo.getRange(range))
        return StartFails(u"qlEngine::ffwdSentence - getRange failed");
    trace(u"ffwdsentence - got range");
    if (!m_navigator.getNext(m_speakInfo, m_ranger))
        return StartFails(u"qlEngine::ffwdSentence - getNext failed");
    trace(u"qlEngine::ffwdSentence - end");
    return true;
}

}  // namespace vl::htmlctrl

namespace vl::htmlctrl {

// Without a window in m_hover there is no mismatch. With one, a current unit that has no window
// counts as a mismatch, just like one in a different window.
bool qlEngine::hoverWindowMismatch() const {
    win::HWND hover = 0, current = 0;
    return m_hover.getHwnd(hover) && (!m_speakInfo.getHwnd(current) || current != hover);
}

// Starts from a form control or Flash window, choosing the reader by window class in the same
// order as hoverFormElements. For a recognised window the settle count and latch are reset even if
// the read fails; an unrecognised window returns false with no state changed.
bool qlEngine::initFromFormWindow(win::HWND window, long x, long y) {
    const auto& finder = qlWindowFinder();
    // Read into a record of its own, so that a failed read keeps the unit read before.
    qlHtmlInfoClass unit;
    bool result = false;
    const char16_t* branch = nullptr;
    if (finder.isIECombo(window)) {
        result = m_htmlOps.getComboText(window, x, y, unit);
        branch = u"qlEngine::initFromPoint- isCombo";
    } else if (finder.isIEComboDropDown(window)) {
        result = m_htmlOps.getComboDDText(window, x, y, unit);
        branch = u"qlEngine::initFromPoint- isComboDD";
    } else if (finder.isIEListBox(window)) {
        result = m_htmlOps.getListboxText(window, x, y, unit);
        branch = u"qlEngine::initFromPoint- isListBox";
    } else if (finder.isFlash(window)) {
        // This branch returns by itself to leave m_flashRectValid untouched, so hoverFlash can
        // still recognise the area it last read. It also clears m_hover entirely, which the other
        // branches do not.
        trace(u"qlEngine::initFromPoint - FLASH!");
        result = m_htmlOps.getFlashText(window, x, y, unit);
        if (result) m_speakInfo.clone(unit);
        resetSettleCount();
        m_settled = false;
        m_hover.clear();
        trace(u"qlEngine::initFromPoint - FLASH!");
        return result;
    } else {
        return false;
    }
    if (result) m_speakInfo.clone(unit);
    resetSettleCount();
    m_settled = false;
    traceInt(branch, result);
    // The start was outside Flash, so the next Flash area hovered counts as new even if its bounds
    // match the last one.
    m_flashRectValid = false;
    return result;
}

// Starts a unit at a point. Windows other than page windows go to initFromFormWindow. On a page,
// the build decides the route: a code other than Point already names a complete unit, which is
// taken as it is, while Point means text whose sentence initFromText still has to find.
bool qlEngine::initFromPoint(long x, long y) {
    trace(u"qlEngine::initFromPoint- enter");
    const win::HWND window = qlWindowFinder().windowFromPoint(x, y);
    if (!qlWindowFinder().isIEWindow(window)) {
        trace(u"qlEngine::initFromPoint- NOT IeWindow");
        return initFromFormWindow(window, x, y);
    }
    m_flashRectValid = false;
    trace(u"qlEngine::initFromPoint - ihtmlIsWindowBusy");
    if (m_htmlOps.ihtmlIsWindowBusy(window)) return StartFails(u"*BUSY*");
    trace(u"qlEngine::initFromPoint- Window not busy");
    qlHtmlInfoClass unit;
    unit.setPoint(x, y);
    trace(u"qlEngine::initFromPoint- building from point");
    if (!m_fromPoint.build(window, x, y, unit, true))
        return StartFails(u"qlEngine::initFromPoint- buildfrompoint failed");
    if (unit.getTextCode() == TextCode::Equation) m_htmlOps.unpaint(m_hover);
    trace(u"qlEngine::initFromPoint - built from point");
    m_hwCurrent = window;
    if (unit.getTextCode() != TextCode::Point) {
        trace(u"qlEngine::initFromPoint- non-inplace highlight");
        // The highlight is removed only once the build has succeeded, so a busy page or a failed
        // build leaves it standing.
        unHighlightCurrentRange();
        placeOnPage(unit);
        trace(u"qlEngine::initFromPoint- pre-clone");
        m_speakInfo.clone(unit);
        trace(u"qlEngine::initFromPoint- cloned");
        return true;
    }
    unit.setHwnd(window);
    trace(u"qlEngine::initFromPoint - inplace highlight");
    unHighlightCurrentRange();
    trace(u"qlEngine::initFromPoint- setting rangeonly (2)");
    unit.setRangeOnly(true);
    return initFromText(window, x, y, unit);
}

// Gives a unit that has only an element the text range of that element. Stepping needs this, since
// fastForward, canFastForward and rewind all refuse a unit without a range. A range already
// present is kept, and if the element yields none the unit stays unchanged.
void qlEngine::placeOnPage(qlHtmlInfoClass& unit) const {
    ElementPtr element;
    if (unit.hasRange() || !unit.getElement(element)) return;
    if (const RangePtr named = m_htmlOps.getElementTextRange(element)) unit.setRange(named);
}

// Finds the sentence at the point and makes it the current unit, with accessible text as the
// fallback. On each failure path m_speakInfo keeps the earlier unit.
bool qlEngine::initFromText(win::HWND window, long x, long y, qlHtmlInfoClass& unit) {
    if (!unit.hasRange()) return StartFails(u"qlEngine::initFromPoint- hasrange failed (2)");
    trace(u"qlEngine::initFromPoint- got range(2)");
    ElementPtr element;
    unit.getElement(element);
    trace(u"qlEngine::initFromPoint- got element (2)");
    // The document serves only as a check that the element still leads to one; the sentence is
    // looked up by window and point.
    const DocumentPtr document = m_helper.getDocFromElement(element);
    if (!document) return StartFails(u"qlHtmlInfoClass::initFromPoint -  getDocFromElement failed");
    trace(u"qlEngine::initFromPoint- got element rect (2)");
    // The new unit is made in a record of its own and taken only when it is complete.
    qlHtmlInfoClass built;
    built.clone(unit);
    trace(u"qlEngine::initFromPoint- cloned (2)");
    built.setTextCode(TextCode::Range);
    trace(u"qlEngine::initFromPoint- building range from point");
    RangePtr sentence;
    if (!m_htmlOps.buildRangeFromPoint(window, x, y, sentence)) {
        std::u16string text;
        if (!m_htmlOps.accTextFromPoint(window, x, y, text, 0) || text.empty()) return false;
        built.setText(std::move(text));
        built.setTextCode(TextCode::SpeakOnly);
        // Not range-only, yet fastForward still accepts the unit, because it asks for that mark
        // only on Range units. m_ranger is not rebuilt on this path.
        built.setRangeOnly(false);
        m_speakInfo.clone(built);
        m_hover.clearLive();
        // Recording the start as both the last and the ready point makes the next hover pass there
        // count as no movement. With m_hover no longer live, a still pointer then does not bring
        // up the same text again.
        m_lastX = m_readyX = x;
        m_lastY = m_readyY = y;
        return true;
    }
    trace(u"qlEngine::initFromPoint- setrange (2)");
    built.setRange(sentence);
    built.setRangeOnly(true);
    m_speakInfo.clone(built);
    trace(u"qlEngine::initFromPoint- buildfromrange (2)");
    // m_ranger must describe the same sentence as m_speakInfo, because stepping hands the two to
    // the navigator together.
    m_ranger.buildFromRange(sentence);
    trace(u"qlEngine::initFromPoint- finished buildfromrange (2)");
    trace(u"qlEngine::initFromPoint- exit");
    return true;
}

// The counterpart of fastForward, with two differences: the highlight is not removed here, and
// only Range and FormField units can be stepped back from. A form field needs no range-only mark,
// a Range does.
bool qlEngine::rewind() {
    trace(u"qlEngine::rewind - enter");
    if (hoverWindowMismatch()) return StartFails(u"qlEngine::rewind - hwnd mismatch");
    trace(u"qlEngine::rewind - hasrange");
    if (!m_speakInfo.hasRange()) return StartFails(u"qlEngine::rewind - hasrange false");
    const long code = m_speakInfo.getTextCode();
    if (code != TextCode::Range && code != TextCode::FormField) return false;
    trace(u"qlEngine::rewind - getrangeonly");
    if (m_speakInfo.getRangeOnly()) {
        trace(u"qlEngine::rewind - calling rewdSentence");
        return rewdSentence();
    }
    if (code == TextCode::FormField) return rewdSentence();
    return StartFails(u"qlEngine::rewind - abort, element range");
}

bool qlEngine::rewdSentence() {
    trace(u"qlEngine::rewdSentence - enter");
    // With this start kind, stepping back also needs a session; other kinds go on without one.
    if (m_startKind == 2 && !m_haveSession)
        return StartFails(u"qlEngine::rewdSentence - no start point");
    if (!m_speakInfo.hasRange()) return StartFails(u"qlEngine::rewdSentence - hasrange=false");
    trace(u"qlEngine::rewdSentence - getRange");
    RangePtr range;
    if (!m_speakInfo.getRange(range)) return StartFails(u"qlEngine::rewdSentence - getRange FALSE");
    if (!m_navigator.getPrev(m_speakInfo, m_ranger))
        return StartFails(u"qlEngine::rewdSentence - getPrev FALSE");
    trace(u"qlEngine::rewdSentence - TRUE");
    return true;
}

// Answers by trying the step on copies, so neither the current unit nor m_ranger moves. The checks
// before it keep the navigator from being called for a unit in the wrong window, without a range
// or with a code that cannot be read on from.
bool qlEngine::canFastForward() {
    trace(u"qlEngine::canFastForward - enter");
    if (hoverWindowMismatch()) return StartFails(u"qlEngine::canFastForward - window mismatch");
    if (!m_speakInfo.hasRange()) return StartFails(u"qlEngine::canFastForward - no range");
    if (!ReadsOnFrom(m_speakInfo.getTextCode()))
        return StartFails(u"qlEngine::canFastForward - not inplace, form or mathplayer");
    RangePtr range;
    if (!m_speakInfo.getRange(range))
        return StartFails(u"qlEngine::canFastForward - m_speakInfo.getRange FALSE");
    qlHtmlInfoClass copy;
    copy.clone(m_speakInfo);
    qlRangerClass words;
    // A fresh ranger has to be given the engine's preferences, so that the trial step runs under
    // the same ones.
    words.setPrefs(m_prefs);
    if (!m_navigator.getNext(copy, words)) return StartFails(u"qlEngine::canFastForward - FALSE");
    trace(u"qlEngine::canFastForward - TRUE");
    return true;
}

// Fetches the selected text of the page in a window. False means that the document or selection
// could not be read; a page with nothing selected gives true with an empty text. Callers therefore
// have to look at both the result and the text.
bool qlEngine::getSelectionFromHwnd(win::HWND window, std::u16string& out) const {
    trace(u"qlEngine::getSelectionFromHwnd - enter");
    // Cleared first, so no failure path leaves the caller's earlier text in place.
    out.clear();
    DocumentPtr document, selected;
    if (!m_htmlOps.ihtmlDocFromHwnd(window, document))
        return StartFails(u"qlEngine::getSelectionFromHwnd - ihtmlDocFromHwnd failed");
    if (!m_htmlOps.findDocWithSelection(document, selected)) {
        trace(u"qlEngine::getSelectionFromHwnd - findDocWithSelection failed");
        return true;
    }
    trace(u"qlEngine::getSelectionFromHwnd - got doc with selection");
    const auto selection =
        Contained(std::shared_ptr<html::Selection>(), [&] { return selected->selection(); });
    if (!selection) return StartFails(u"qlEngine::getSelectionFromHwnd - get_selection failed");
    const auto created = Contained(std::shared_ptr<html::SelectionRange>(),
                                   [&] { return selection->createRange(); });
    if (!created) return StartFails(u"qlEngine::getSelectionFromHwnd - raw_createRange failed");
    trace(u"qlEngine::getSelectionFromHwnd - got range object");
    const RangePtr range = Contained(RangePtr(), [&] { return created->asTextRange(); });
    if (!range) return StartFails(u"qlEngine::getSelectionFromHwnd - QI failed");
    trace(u"qlEngine::getSelectionFromHwnd - getting text");
    auto text = m_helper.getText(range);
    // Only a missing value is a failure; an empty text that was read successfully is passed on
    // with true.
    if (!text) return StartFails(u"qlEngine::getSelectionFromHwnd - getText failed");
    out = std::move(*text);
    trace(u"qlEngine::getSelectionFromHwnd - got text");
    return true;
}

// Looks through the page's meta tags for one particular name and keeps its content in
// m_headerData. True means that the tags were gone through, not that the name was found: without a
// match the result is true and m_headerData is empty.
bool qlEngine::headerParse(win::HWND window) {
    m_headerData.clear();
    DocumentPtr document;
    if (!m_htmlOps.ihtmlDocFromHwnd(window, document)) return false;
    return Contained(false, [&] {
        const auto all = document->all();
        const auto heads = all ? all->tags(u"head") : nullptr;
        // Exactly one head is required. A length that cannot be read counts as 0 and so fails here
        // too.
        if (!heads || heads->length().value_or(0) != 1) return false;
        const auto head = heads->item(0);
        const auto below = head ? head->all() : nullptr;
        const auto metas = below ? below->tags(u"meta") : nullptr;
        const long count = metas ? metas->length().value_or(0) : 0;
        if (count == 0) return false;
        for (long i = 0; i < count; ++i) {
            const auto meta = metas->item(i);
            auto name = m_helper.getAttributeText(meta, u"name");
            if (!name) continue;
            // The name is lowered before the comparison, so its case in the page does not matter.
            toLowerText(*name);
            if (*name != u"quillon") continue;
            // The loop does not stop at a match, so the last one wins: contents "a" and then "b"
            // leave "b". A later match without content replaces an earlier value with an empty
            // text.
            m_headerData = m_helper.getAttributeText(meta, u"content").value_or(u"");
        }
        return true;
    });
}

}  // namespace vl::htmlctrl
