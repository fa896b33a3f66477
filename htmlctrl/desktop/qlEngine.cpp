/*
 * Holds the engine's settings, queries and small state changes, while colouring, starting and
 * hovering work on the same members elsewhere. Settings flow from the host into the engine's own
 * fields and on to the helpers that paint, store and build units. Text queries branch on the kind
 * of `m_speakInfo`: an equation answers from the shared math player, a text unit from the word
 * list, and other units from the text they carry. The hover and session units are changed here
 * only by copying, clearing or unpainting.
 */
#include "htmlctrl/desktop/qlEngine.h"

#include "htmlctrl/desktop/qlWindowFinderClass.h"
#include "htmlctrl/qlDebugLogClass.h"
#include "htmlctrl/qlMathPlayerClass.h"
#include "htmlctrl/qlPhoneNumParseClass.h"
#include "htmlctrl/string_functions.h"
#include "platform/win/window.h"

namespace vl::htmlctrl {
namespace {

// An integer "time" of [hover]; nothing when the section or the key is missing or not a number.
std::optional<long> HoverTime(const qlPrefsClass& prefs) {
    std::u16string time;
    if (!prefs.getString(u"hover", u"time", time)) return std::nullopt;
    const auto digits = trimBlanks(time);
    // A leading sign is stepped over, so "-5" passes, while blank text or a lone "-" leaves `at`
    // equal to the length and gives nothing. After that a single other character, as in "2s",
    // rejects the whole value.
    std::size_t at = !digits.empty() && (digits[0] == u'-' || digits[0] == u'+') ? 1 : 0;
    if (at == digits.size()) return std::nullopt;
    for (; at < digits.size(); ++at)
        if (!isDecimalDigit(digits[at])) return std::nullopt;
    return prefs_rules::leadingNumber(digits);
}

bool IsEquation(const qlHtmlInfoClass& unit) {
    return unit.getTextCode() == TextCode::Equation;
}

}  // namespace

qlEngine::qlEngine() = default;

qlEngine::~qlEngine() {
    // Both steps change the page through members, so they run here, while the helpers and the
    // stored formatting still exist. The hover paint goes first, and then the reading colour is
    // undone if one is outstanding.
    if (m_hover.hasHwnd()) m_htmlOps.unpaint(m_hover);
    unHighlightCurrentRange();
}

bool qlEngine::setPrefs(const qlPrefsClass* prefs) {
    // Must come first: `prefs()` reads this pointer, and the lookups further down depend on it.
    // The helpers each keep the pointer they are given, so a new settings object has to be passed
    // through here to reach them all.
    m_prefs = prefs;
    m_fromPoint.setPrefs(prefs);
    m_fromHwnd.setPrefs(prefs);
    m_htmlOps.setPrefs(prefs);
    m_store.setPrefs(prefs);
    m_ranger.setPrefs(prefs);
    m_navigator.setPrefs(prefs);
    m_chunks.setPrefs(prefs);
    m_tagRules.setPrefs(prefs);
    qlWindowFinder().setPrefs(prefs);
    qlPhoneNumParse().loadTemplates(prefs);
    m_htmlOps.setDoHoverPaint(m_hoverPaint);

    if (const auto time = HoverTime(this->prefs())) m_settleThreshold = *time;
    // The whole text "coloronly=yes" is looked up as one entry of the list. The two switches have
    // opposite defaults: without an entry, colour-only is off and highlighting is on, and only
    // "hilite=no" turns the latter off.
    m_colourOnly = this->prefs().isListed(u"coloronly=yes", u"restore");
    trace(m_colourOnly ? u"color only" : u"Not color only");
    m_hilite = !this->prefs().isListed(u"hilite=no", u"restore");
    trace(m_hilite ? u"Yes hilite" : u"No hilite");
    return true;
}

bool qlEngine::setFgColor(std::u16string_view text) {
    std::uint32_t value = 0;
    // The text is parsed into a local first, so a bad colour leaves the number, the text and the
    // helpers unchanged. Text and number differ in byte order: the default hover colour pairs
    // "ff0000" with 0x0000FF, red in the low byte.
    if (!colourFromText(text, value)) return false;
    m_fgColor = value;
    m_fgColorText = text;
    m_htmlOps.setFgColor(m_fgColorText, value);
    qlMathPlayer().setFgColor(value);
    return true;
}

bool qlEngine::setBgColor(std::u16string_view text) {
    std::uint32_t value = 0;
    if (!colourFromText(text, value)) return false;
    m_bgColor = value;
    m_bgColorText = text;
    m_htmlOps.setBgColor(m_bgColorText, value);
    qlMathPlayer().setBgColor(value);
    return true;
}

bool qlEngine::setHoverColor(std::u16string_view text) {
    std::uint32_t value = 0;
    if (!colourFromText(text, value)) return false;
    m_hoverColor = value;
    m_hoverColorText = text;
    m_htmlOps.setHoverColor(m_hoverColorText, value);
    return true;
}

bool qlEngine::setHoverShade(bool on) {
    return m_htmlOps.setHoverShade(on);
}

bool qlEngine::setHoverOverHighlight(bool on) {
    m_hoverOverHighlight = on;
    return true;
}

bool qlEngine::setHoverShadeImg(bool on) {
    m_shadeImages = on;
    return m_htmlOps.setHoverShadeImg(on);
}

bool qlEngine::setAllowBackgroundHover(bool on) {
    m_allowBackgroundHover = on;
    return true;
}

bool qlEngine::setPullWindowsToFront(bool on) {
    m_pullWindowsToFront = on;
    return true;
}

bool qlEngine::setContRead(bool on) {
    m_contRead = on;
    return true;
}

bool qlEngine::setDoHoverPaint(bool on) {
    m_hoverPaint = on;
    return m_htmlOps.setDoHoverPaint(on);
}

long qlEngine::getWordCount() const {
    // An equation's words live in the math player, as the word list may still describe an earlier
    // unit. The size and entry queries below make the same choice, so an index checked against a
    // size is used on the same source.
    return IsEquation(m_speakInfo) ? qlMathPlayer().getWordCount() : m_ranger.getRawWordCount();
}

long qlEngine::getSpeechTextArraySize() const {
    return IsEquation(m_speakInfo) ? qlMathPlayer().getWordCount()
                                   : m_ranger.getSpeechTextArraySize();
}

bool qlEngine::getSpeechTextArrayEntry(long index, std::u16string& out) const {
    out.clear();
    return IsEquation(m_speakInfo) ? qlMathPlayer().getWord(index, out)
                                   : m_ranger.getSpeechTextArrayEntry(index, out);
}

long qlEngine::getOrigTextArraySize() const {
    return IsEquation(m_speakInfo) ? qlMathPlayer().getWordCount()
                                   : m_ranger.getOrigTextArraySize();
}

bool qlEngine::getOrigTextArrayEntry(long index, std::u16string& out) const {
    out.clear();
    return IsEquation(m_speakInfo) ? qlMathPlayer().getWord(index, out)
                                   : m_ranger.getOrigTextArrayEntry(index, out);
}

bool qlEngine::getCurrentText(std::u16string& out) {
    trace(u"qlEngine::getCurrentText - enter");
    out.clear();
    const long code = m_speakInfo.getTextCode();
    // An equation reached by reading on, or a name read in place of an element's text, has a
    // range over its place, but its text is its own, not the words the ranger holds from the
    // unit before it.
    if (m_speakInfo.hasRange() && code != TextCode::AltText && code != TextCode::FormField &&
        code != TextCode::ListText && code != TextCode::DropDownText &&
        code != TextCode::SpeakOnly && code != TextCode::Equation) {
        trace(u"qlEngine::getCurrentText - range only, get realtext");
        return m_ranger.getRangeText(out);
    }
    trace(u"qlEngine::getCurrentText - no range");
    trace(u"qlEngine::getCurrentText - got text code");
    // Reached by units without a range and by those whose own text takes precedence over it. Point
    // and Range units have no text of their own, so without a range they answer false with `out`
    // empty.
    if (code != TextCode::Point && code != TextCode::Range) {
        trace(u"qlEngine::getCurrentText - get text only text");
        out = m_speakInfo.gettextonlytext();
        ElementPtr field;
        // A field that was not reached from the pointer is read again, since its value may have
        // changed after the unit was built. A failed or empty reading keeps the text stored in the
        // unit.
        if (code == TextCode::FormField && !m_speakInfo.getFromPoint() &&
            m_speakInfo.getElement(field)) {
            qlFormFieldClass reader;
            reader.setPrefs(m_prefs);
            std::u16string current;
            if (reader.getFormFieldText(field, current) && !current.empty()) out = current;
        }
        trace(u"qlEngine::getCurrentText - exit non-range text");
        return true;
    }
    trace(u"qlEngine::getCurrentText - element without text");
    return false;
}

bool qlEngine::getCurrentLacedText(std::u16string& out) {
    out.clear();
    // The comma drops the player's own result: an equation answers true whatever text came back.
    if (IsEquation(m_speakInfo)) return qlMathPlayer().getSapiString(out), true;
    trace(u"qlEngine::getCurrentLacedText - enter");
    // Accessible text and a name read in place of an element are spoken from their text; the
    // word list still holds the unit before them.
    const long code = m_speakInfo.getTextCode();
    if (!m_speakInfo.hasRange() || code == TextCode::SpeakOnly || code == TextCode::AltText) {
        trace(u"qlEngine::getCurrentLacedText - exit");
        return false;
    }
    trace(u"qlEngine::getCurrentLacedText - call getLacedText");
    std::u16string tag;
    const bool ensureSpace = m_speakInfo.getTagName(tag) && prefs().isListed(tag, u"formattags");
    return m_ranger.getLacedText(out, ensureSpace);
}

bool qlEngine::ignore() const {
    RangePtr range;
    return m_speakInfo.getTextCode() == TextCode::Range && m_speakInfo.getRange(range) &&
           m_htmlOps.isDontSpeak(range);
}

bool qlEngine::killHover() {
    if (!m_hover.hasHwnd()) return false;
    // The live mark goes first, so `timerAction` stops repainting the unit. The unit itself is
    // kept, with its window, for the unpainting and for a later `startSession`.
    m_hover.clearLive();
    m_htmlOps.unpaint(m_hover);
    return true;
}

bool qlEngine::resetHover() {
    // Drops the units without unpainting, so `killHover` has to come earlier if paint is to be
    // removed; afterwards there is no window left to unpaint by. The current unit goes too, and -1
    // marks the last pointer position as unknown.
    m_hover.clear();
    m_speakInfo.clear();
    m_session.clear();
    m_lastX = m_lastY = -1;
    return true;
}

bool qlEngine::startSession() {
    if (!m_hover.hasHwnd()) return false;
    if (m_haveSession) m_session.clear();
    // The session gets its own copy, so later pointer moves do not change it. `m_haveSession` also
    // makes `unHighlightCurrentRange` save and rebuild this unit's place with the others.
    m_session.clone(m_hover);
    m_haveSession = true;
    return true;
}

void qlEngine::resetSettleCount() {
    // `noReset` protects the count from one reset only: this call uses the flag up, and the next
    // one sets the count to 0.
    if (m_noReset) {
        m_noReset = false;
        return;
    }
    m_settleCount = 0;
}

bool qlEngine::timerAction() {
    if (!m_hover.hasHwnd() || !m_hover.isLive()) return false;
    // The flag is up only during the repaint, so code called from within it can ask `inTimer`
    // whether the timer is the cause.
    m_inTimer = true;
    m_htmlOps.repaintLastWindow();
    m_inTimer = false;
    return true;
}

bool qlEngine::isWindowToHalt(win::HWND window) const {
    trace(u"qlEngine::isWindowToHalt - enter");
    if (!m_hwCurrent) {
        trace(u"qlEngine::isWindowToHalt - m_hwCurrent=NULL");
        return false;
    }
    if (!win::IsWindow(window)) {
        trace(u"qlEngine::isWindowToHalt - not IsWindow()");
        return false;
    }
    if (window == m_hwCurrent) {
        trace(u"qlEngine::isWindowToHalt - handle match");
        return true;
    }
    // The browser around the document window may report itself: its two nearest ancestors
    // count, the desktop never.
    const win::HWND desktop = win::GetDesktopWindow();
    const win::HWND parent = win::GetParent(m_hwCurrent);
    const win::HWND grandparent = parent ? win::GetParent(parent) : 0;
    for (const win::HWND ancestor : {parent, grandparent}) {
        if (ancestor && ancestor != desktop && ancestor == window) {
            trace(u"qlEngine::isWindowToHalt - exit TRUE");
            return true;
        }
    }
    trace(u"qlEngine::isWindowToHalt - exit FALSE");
    return false;
}

bool qlEngine::releaseEquation() {
    if (IsEquation(m_speakInfo)) qlMathPlayer().releaseEquation();
    return true;
}

}  // namespace vl::htmlctrl
