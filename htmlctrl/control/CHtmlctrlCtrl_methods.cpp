// The control's methods: each goes to the engine, with what the control adds around the starts
// and the hover step (the host reads the engine's flags back as properties).
#include <algorithm>

#include "htmlctrl/control/CHtmlctrlCtrl.h"
#include "htmlctrl/control/qlMessageHandler.h"
#include "htmlctrl/desktop/qlWindowFinderClass.h"
#include "htmlctrl/qlDebugLogClass.h"
#include "platform/com/bstr.h"
#include "platform/desktop/message_box.h"
#include "platform/desktop/pointer.h"
#include "platform/win/clock.h"

namespace vl::htmlctrl {
namespace {

// The overloads are told apart by the type of the out pointer as well as the value. VARIANT_TRUE
// is -1, not 1, so a bool must be translated and not just widened.
HRESULT Answer(bool value, VARIANT_BOOL* out) {
    *out = value ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

// The BSTR is newly allocated and passes to the caller, who frees it under the COM rules for out
// parameters.
HRESULT Answer(std::u16string_view text, BSTR* out) {
    *out = com::AllocBstr(text);
    return S_OK;
}

HRESULT Answer(long value, LONG* out) {
    *out = value;
    return S_OK;
}

// Hosts hold window handles as LONG numbers, as findIE and getCursorHwnd hand them out; this turns
// one back into a handle for the engine.
win::HWND Window(LONG hwnd) {
    return static_cast<win::HWND>(hwnd);
}

// Start kinds the engine keeps for the host's later calls.
constexpr long kStartedFromWindow = 1;
constexpr long kStartedFromPoint = 2;

}  // namespace

// Takes the position and the window under it from one reading, so the two members agree. The three
// cursor methods each call it afresh: if the pointer moves from (100, 50) to (300, 80) between
// getCursorX and getCursorY, the host gets 100 and 80.
void CHtmlctrlCtrl::readCursor() {
    m_cursor = desktop::GetCursorPos();
    m_cursorHwnd = qlWindowFinder().windowAtPoint(m_cursor);
}

HRESULT CHtmlctrlCtrl::findIE(LONG* out) {
    return Answer(long(qlWindowFinder().findIEWindow()), out);
}

HRESULT CHtmlctrlCtrl::getCursorX(LONG* out) {
    readCursor();
    return Answer(long(m_cursor.x), out);
}

HRESULT CHtmlctrlCtrl::getCursorY(LONG* out) {
    readCursor();
    return Answer(long(m_cursor.y), out);
}

HRESULT CHtmlctrlCtrl::getCursorHwnd(LONG* out) {
    readCursor();
    return Answer(long(m_cursorHwnd), out);
}

// A start that the engine refuses returns before anything is stored, so readyToSpeak and the start
// kind keep the values of the previous start.
HRESULT CHtmlctrlCtrl::startFromPoint(LONG x, LONG y, VARIANT_BOOL* out) {
    trace(u"<startFromPoint>");
    if (!m_engine.initFromPoint(x, y)) {
        trace(u"<startFromPoint -> initFromPoint=FALSE");
        return Answer(false, out);
    }
    // A copy of the engine's flag at this moment. The property does not follow the engine by
    // itself; it is refreshed by the next successful start or the next hover.
    m_numbers[HtmlctrlIE::readyToSpeak] = m_engine.readyToSpeak() ? 1 : 0;
    trace(m_engine.readyToSpeak() ? u"CHtmlctrlCtrl::startFromPoint  - m_readyToSpeak=TRUE"
                                  : u"CHtmlctrlCtrl::startFromPoint  - m_readyToSpeak=FALSE");
    m_engine.setStartKind(kStartedFromPoint);
    traceExitResult(u"</startFromPoint>", 1);
    return Answer(true, out);
}

// Passes this control to the message window as the one to forward to. The answer is TRUE whenever
// createWindow returns; if it throws, the dispatch guard answers FALSE instead.
HRESULT CHtmlctrlCtrl::init(VARIANT_BOOL* out) {
    qlMessageHandler::instance().createWindow(this);
    return Answer(true, out);
}

HRESULT CHtmlctrlCtrl::highlight(VARIANT_BOOL* out) {
    return Answer(m_engine.highlightcurrentrange(), out);
}

HRESULT CHtmlctrlCtrl::unhighlight(VARIANT_BOOL* out) {
    return Answer(m_engine.unHighlightCurrentRange(), out);
}

// The word number goes to the engine as it came, so judging its range is left to the engine.
HRESULT CHtmlctrlCtrl::highlightWord(LONG wordnum, VARIANT_BOOL* out) {
    return Answer(m_engine.highlightWord(wordnum), out);
}

// Clears whatever a failed call may have left in the string, so the host never gets partial text.
// It also means that "" stands both for a failure and for a text that is empty.
HRESULT CHtmlctrlCtrl::getText(BSTR* out) {
    std::u16string text;
    if (!m_engine.getCurrentText(text)) text.clear();
    return Answer(text, out);
}

HRESULT CHtmlctrlCtrl::getSpeechText(BSTR* out) {
    std::u16string text;
    if (!m_engine.getCurrentLacedText(text)) text.clear();
    return Answer(text, out);
}

// Answers a fixed -1 without asking the engine; getWordCount is the method that asks it.
HRESULT CHtmlctrlCtrl::countWords(LONG* out) {
    return Answer(-1L, out);
}

HRESULT CHtmlctrlCtrl::getMainURL(BSTR* out) {
    return Answer(u"", out);
}

HRESULT CHtmlctrlCtrl::getActiveURL(BSTR* out) {
    return Answer(u"", out);
}

HRESULT CHtmlctrlCtrl::getWordCount(LONG* out) {
    return Answer(m_engine.getWordCount(), out);
}

HRESULT CHtmlctrlCtrl::sleep(LONG dwMillisecs) {
    // Blocks the host's thread and runs nothing meanwhile: a host that pauses inside one of its
    // own handlers (a timer tick, a word loop) must not find that handler, or its own quit,
    // running again inside the pause. A negative wait would block for ever; it waits 0 ms.
    win::Sleep(win::Millis(std::max<LONG>(dwMillisecs, 0)));
    return S_OK;
}

HRESULT CHtmlctrlCtrl::hasFocusChanged(VARIANT_BOOL* out) {
    return Answer(m_engine.hasFocusChanged(), out);
}

HRESULT CHtmlctrlCtrl::resetFocusChanged() {
    m_engine.resetFocusChanged();
    return S_OK;
}

// The trace gets the code at full width, before it is narrowed to the SHORT of the interface. Only
// codes from -32768 to 32767 survive that: 70000 would arrive as 4464.
HRESULT CHtmlctrlCtrl::getTextType(SHORT* out) {
    const long code = m_engine.getTextType();
    traceInt(u"getTextType called", code);
    *out = static_cast<SHORT>(code);
    return S_OK;
}

HRESULT CHtmlctrlCtrl::fastForward(VARIANT_BOOL* out) {
    return Answer(m_engine.fastForward(), out);
}

HRESULT CHtmlctrlCtrl::rewind(VARIANT_BOOL* out) {
    return Answer(m_engine.rewind(), out);
}

// Follows the same order as startFromPoint: the engine starts first, then its flag is copied and
// the kind recorded, and a refusal changes neither.
HRESULT CHtmlctrlCtrl::startFromHwnd(LONG hwnd, VARIANT_BOOL* out) {
    if (!m_engine.initFromHwnd(Window(hwnd))) return Answer(false, out);
    m_numbers[HtmlctrlIE::readyToSpeak] = m_engine.readyToSpeak() ? 1 : 0;
    m_engine.setStartKind(kStartedFromWindow);
    return Answer(true, out);
}

// The flags are read after the engine's step because that step may change them. Unlike the starts,
// both are refreshed even when the result is FALSE, so a host can look at stopSpeechNow after any
// hover that returned normally.
HRESULT CHtmlctrlCtrl::hover(LONG x, LONG y, VARIANT_BOOL* out) {
    const bool result = m_engine.hover(x, y);
    // Plain stores: the host reads them back, no change handler runs.
    m_numbers[HtmlctrlIE::readyToSpeak] = m_engine.readyToSpeak() ? 1 : 0;
    m_numbers[HtmlctrlIE::stopSpeechNow] = m_engine.stopSpeechNow() ? 1 : 0;
    return Answer(result, out);
}

HRESULT CHtmlctrlCtrl::isHoverable(LONG x, LONG y, VARIANT_BOOL* out) {
    return Answer(m_engine.isHoverable(x, y), out);
}

HRESULT CHtmlctrlCtrl::noReset() {
    m_engine.noReset();
    return S_OK;
}

HRESULT CHtmlctrlCtrl::killHover(VARIANT_BOOL* out) {
    return Answer(m_engine.killHover(), out);
}

// The engine reports nothing back here, so TRUE says only that the call finished without throwing.
// The same holds for disableSpeechHighlight and resetHover; canSpeechHighlight is the one that
// asks the engine.
HRESULT CHtmlctrlCtrl::enableSpeechHighlight(VARIANT_BOOL* out) {
    m_engine.enableSpeechHighlight();
    return Answer(true, out);
}

HRESULT CHtmlctrlCtrl::canSpeechHighlight(VARIANT_BOOL* out) {
    return Answer(m_engine.canSpeechHighlight(), out);
}

HRESULT CHtmlctrlCtrl::disableSpeechHighlight(VARIANT_BOOL* out) {
    m_engine.disableSpeechHighlight();
    return Answer(true, out);
}

HRESULT CHtmlctrlCtrl::startSession(VARIANT_BOOL* out) {
    return Answer(m_engine.startSession(), out);
}

HRESULT CHtmlctrlCtrl::areWindowsBusy(VARIANT_BOOL* out) {
    return Answer(m_engine.areWindowsBusy(), out);
}

// As in getText, a failure is answered with "", which the host cannot tell from an empty
// selection.
HRESULT CHtmlctrlCtrl::getSelection(LONG hwnd, BSTR* out) {
    std::u16string text;
    if (!m_engine.getSelectionFromHwnd(Window(hwnd), text)) text.clear();
    return Answer(text, out);
}

HRESULT CHtmlctrlCtrl::headerParse(LONG hwnd, VARIANT_BOOL* out) {
    return Answer(m_engine.headerParse(Window(hwnd)), out);
}

HRESULT CHtmlctrlCtrl::headerData(BSTR* out) {
    return Answer(m_engine.headerData(), out);
}

HRESULT CHtmlctrlCtrl::canFastForward(VARIANT_BOOL* out) {
    return Answer(m_engine.canFastForward(), out);
}

HRESULT CHtmlctrlCtrl::ignore(VARIANT_BOOL* out) {
    return Answer(m_engine.ignore(), out);
}

HRESULT CHtmlctrlCtrl::getSpeechTextArraySize(LONG* out) {
    return Answer(m_engine.getSpeechTextArraySize(), out);
}

// The index is not checked here. One that the engine refuses gives "" and no error, so a host
// should bound its loop by getSpeechTextArraySize and not wait for an empty entry.
HRESULT CHtmlctrlCtrl::getSpeechTextArrayEntry(LONG idx, BSTR* out) {
    std::u16string entry;
    if (!m_engine.getSpeechTextArrayEntry(idx, entry)) entry.clear();
    return Answer(entry, out);
}

// The engine answers with a number; any non-zero one becomes VARIANT_TRUE, so 1 and 3 look the
// same to the host.
HRESULT CHtmlctrlCtrl::getSpeechTextLinkStart(LONG idx, VARIANT_BOOL* out) {
    return Answer(m_engine.getSpeechTextLinkStart(idx) != 0, out);
}

HRESULT CHtmlctrlCtrl::getSpeechTextLinkEnd(LONG idx, VARIANT_BOOL* out) {
    return Answer(m_engine.getSpeechTextLinkEnd(idx) != 0, out);
}

HRESULT CHtmlctrlCtrl::resetHover(VARIANT_BOOL* out) {
    m_engine.resetHover();
    return Answer(true, out);
}

// Refusals are answered with "" as in getSpeechTextArrayEntry; the bound for this index is
// getOrigTextArraySize.
HRESULT CHtmlctrlCtrl::getOrigTextArrayEntry(LONG idx, BSTR* out) {
    std::u16string entry;
    if (!m_engine.getOrigTextArrayEntry(idx, entry)) entry.clear();
    return Answer(entry, out);
}

HRESULT CHtmlctrlCtrl::getOrigTextArraySize(LONG* out) {
    return Answer(m_engine.getOrigTextArraySize(), out);
}

HRESULT CHtmlctrlCtrl::scrollToCurrentText(VARIANT_BOOL* out) {
    return Answer(m_engine.scrollCurrentRange(), out);
}

// The box gets owner 0 because the control has no window to put it over.
HRESULT CHtmlctrlCtrl::AboutBox() {
    desktop::MessageBox(0, u"Htmlctrl Control, Version 1.0", u"About Htmlctrl Control",
                        desktop::kOkOnly);
    return S_OK;
}

}  // namespace vl::htmlctrl
