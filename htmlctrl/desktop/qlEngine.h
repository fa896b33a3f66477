// qlEngine: the control's reading engine. The control embeds one and forwards its dispatch
// methods to it. The engine keeps four units: the one being read (`m_speakInfo`), the copy of it
// (or of its chunk) that is coloured on the page, the one under the pointer, and the one at which
// a reading session started; it owns the word list of the unit being read, the builders that make
// units and the flags through which the host learns that speech must stop or that a new unit
// has settled under the pointer.
//
// Highlighting (qlEngine_highlight.cpp): while a unit is read it is coloured, and the word being
// spoken is the browser's selection, or, with chunk markup, the colour moves from chunk to chunk.
// Because colouring changes the page's markup, every kept unit's place is saved as word offsets
// before the page's formatting is restored and rebuilt afterwards.
//
// Starting and stepping (qlEngine_start.cpp): the unit from a point or from a window (Play),
// the next and previous unit through the sentence navigator, and what a window's page tells.
// A start builds into a record of its own and replaces the current unit only on success.
//
// Hover (qlEngine_hover.cpp): on every tick of the host's timer the unit under the pointer is
// found and painted; when the pointer has rested on it for the [hover] time it settles (ready
// and focus changed for the host). Combo boxes, drop-downs, list boxes and Flash objects are
// read through accessibility.
//
// Decisions:
//  - `isWindowToHalt` counts the window being read, its parent and its grandparent (the browser
//    around the document window reports either), never the desktop.
//  - An html.ini [hover] section without an integer "time" keeps the settle threshold at 1, as
//    no [hover] section does; only an integer "time" sets it.
//  - Hover is limited to the foreground window: over a background window a step does nothing
//    unless `allowBackgroundHover` is on.
//  - An open drop-down settles again when the pointer moves in x or in y, so moving straight
//    down the list reads each row.
//  - The header data is cleared by every `headerParse`, so it is empty after a failed parse.
//  - `highlightWord` with a negative index other than -1 (the host sends -2, -4 and -5 for the
//    start and end of speech) shows nothing and answers true, before the first word too.
//
// No operation raises an error; failures answer false (or an empty text) after a trace line.
// Everything runs on the control's user-interface thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "htmlctrl/desktop/qlChunkClass.h"
#include "htmlctrl/desktop/qlNavigateClass.h"
#include "htmlctrl/desktop/qlRangeFromHwndClass.h"
#include "htmlctrl/desktop/qlRangeFromPointClass.h"
#include "htmlctrl/desktop/qlStoreClass.h"
#include "htmlctrl/qlHtmlInfoClass.h"
#include "htmlctrl/qlHtmlOpsClass.h"
#include "htmlctrl/qlPrefsClass.h"
#include "htmlctrl/qlRangeHelperClass.h"
#include "htmlctrl/qlRangerClass.h"
#include "htmlctrl/qlTagRulesClass.h"

namespace vl::htmlctrl {

class qlEngine {
public:
    qlEngine();
    ~qlEngine();
    qlEngine(const qlEngine&) = delete;
    qlEngine& operator=(const qlEngine&) = delete;

    // Settings: run when the control is made and after every reload of html.ini.
    bool setPrefs(const qlPrefsClass* prefs);
    // Six hexadecimal digits, red, green, blue; false and no change otherwise.
    bool setFgColor(std::u16string_view text);
    bool setBgColor(std::u16string_view text);
    bool setHoverColor(std::u16string_view text);
    bool setHoverShade(bool on);
    bool setHoverOverHighlight(bool on);
    bool setHoverShadeImg(bool on);
    bool setAllowBackgroundHover(bool on);
    bool setPullWindowsToFront(bool on);
    bool setContRead(bool on);
    bool setDoHoverPaint(bool on);

    // Queries and small operations.
    bool readyToSpeak() const { return m_ready; }
    bool stopSpeechNow() const { return m_stopSpeech; }
    bool hasFocusChanged() const { return m_focusChanged; }
    void resetFocusChanged() { m_focusChanged = false; }
    long getTextType() const { return m_speakInfo.getTextCode(); }
    long getWordCount() const;
    long getSpeechTextArraySize() const;
    bool getSpeechTextArrayEntry(long index, std::u16string& out) const;
    long getOrigTextArraySize() const;
    bool getOrigTextArrayEntry(long index, std::u16string& out) const;
    long getSpeechTextLinkStart(long index) const { return m_ranger.getSpeechTextLinkStart(index); }
    long getSpeechTextLinkEnd(long index) const { return m_ranger.getSpeechTextLinkEnd(index); }
    bool getCurrentText(std::u16string& out);
    bool getCurrentLacedText(std::u16string& out);
    bool ignore() const;
    bool areWindowsBusy() const { return m_htmlOps.isAnyBrowserBusy(); }
    bool killHover();
    bool resetHover();
    bool startSession();
    void noReset() { m_noReset = true; }
    void resetSettleCount();
    void enableSpeechHighlight() { m_speechHighlight = true; }
    void disableSpeechHighlight() { m_speechHighlight = false; }
    bool canSpeechHighlight() const { return m_speechHighlight; }
    void setStartKind(long kind) { m_startKind = kind; }
    bool inTimer() const { return m_inTimer; }
    bool timerAction();
    bool isWindowToHalt(win::HWND window) const;
    bool releaseEquation();

    // Highlighting.
    bool highlightcurrentrange();
    bool unHighlightCurrentRange();
    bool highlightWord(long n);
    bool scrollCurrentRange();

    // Starting and stepping. A start that fails keeps the unit read before.
    bool initFromPoint(long x, long y);
    bool initFromHwnd(win::HWND window);
    bool fastForward();
    bool ffwdSentence();
    bool rewind();
    bool rewdSentence();
    // Works on copies: the unit and the word list are left as they were.
    bool canFastForward();
    // The selected text of the window's page or of one of its frames; "" and true for none.
    bool getSelectionFromHwnd(win::HWND window, std::u16string& out) const;
    // The content of the page's META named "quillon" (any case; the last one wins), read when
    // the page has exactly one HEAD; the header data is empty after a failed parse.
    bool headerParse(win::HWND window);
    const std::u16string& headerData() const { return m_headerData; }

    // Hover tracking (qlEngine_hover.cpp): one step per tick of the host's hover timer.
    bool hover(long x, long y);
    bool isHoverable(long x, long y);
    // The window is in the foreground window, or background hover is allowed.
    bool isForegroundWindow(win::HWND window) const;
    bool hoverFormElements(win::HWND window, long x, long y);
    bool constructInfoObj(qlHtmlInfoClass& unit, long x, long y, win::HWND window);
    bool allowThisHighlight(const qlHtmlInfoClass& unit) const;

    // What the engine holds, for its host's tests.
    const qlHtmlInfoClass& speakInfo() const { return m_speakInfo; }
    const qlHtmlInfoClass& highlightedInfo() const { return m_highlighted; }
    const qlHtmlInfoClass& hoverInfo() const { return m_hover; }
    const qlHtmlInfoClass& sessionInfo() const { return m_session; }
    const qlRangerClass& ranger() const { return m_ranger; }
    // The word list's markup settings and the chunk reset, for the control's properties and
    // the browser helper's navigations.
    qlRangerClass& wordList() { return m_ranger; }
    bool resetChunks() { return m_chunks.reset(); }
    long settleThreshold() const { return m_settleThreshold; }
    long settleCount() const { return m_settleCount; }
    bool colourOnly() const { return m_colourOnly; }
    bool hilite() const { return m_hilite; }
    std::uint32_t fgColor() const { return m_fgColor; }
    std::uint32_t bgColor() const { return m_bgColor; }
    std::uint32_t hoverColor() const { return m_hoverColor; }
    bool canUnhighlight() const { return m_canUnhighlight; }
    bool settled() const { return m_settled; }

protected:
    const qlPrefsClass& prefs() const { return qlPrefsClass::orNone(m_prefs); }
    bool isFormUnit(const qlHtmlInfoClass& unit) const;
    bool highlightFormField();
    bool unhighlightFormField();
    bool highlightChunkWord(long n);
    bool highlightPlainWord(long n, const RangePtr& range);
    // Saves the places of the units, takes earlier colouring off and rebuilds them.
    void restoreStoredColouring();
    // Selects a caret at the end of the range.
    void selectEnd(const RangePtr& range) const;
    bool hoverMouseMoved(long x, long y, win::HWND window);
    bool hoverNoMouseMove(long x, long y, win::HWND window);
    bool hoverInNewElement(long x, long y, win::HWND window);
    bool hoverInSameElement(long x, long y);
    bool hoverMouseMovedContRead(long x, long y, win::HWND window);
    bool hoverNoMouseMoveContRead(long x, long y, win::HWND window);
    bool hoverInNewElementContRead(long x, long y, win::HWND window);
    bool hoverInSameElementContRead(long x, long y);
    bool constructInfoObjText(qlHtmlInfoClass& unit, long x, long y, win::HWND window);
    bool constructInfoObjOther(qlHtmlInfoClass& unit);
    // A unit has settled under the pointer.
    void settle();
    // The open drop-down under the pointer becomes the current unit.
    bool takeDropDown(const qlHtmlInfoClass& unit);
    // Entering a unit: feedback, a fresh settle count, and speech stopped when it is not the
    // unit being read.
    void enterHoverUnit();
    bool equal(const qlHtmlInfoClass& a, const qlHtmlInfoClass& b) const {
        return m_htmlOps.equalInfo(a, b);
    }
    bool hoverComboBox(win::HWND window, long x, long y);
    bool hoverDropDown(win::HWND window, long x, long y);
    bool hoverListBox(win::HWND window, long x, long y);
    bool hoverFlash(win::HWND window, long x, long y);
    // The current unit's window differs from the one under the pointer.
    bool hoverWindowMismatch() const;
    // A combo box, drop-down or list box under the point, read into the current unit.
    bool initFromFormWindow(win::HWND window, long x, long y);
    bool initFromText(win::HWND window, long x, long y, qlHtmlInfoClass& unit);
    // A unit read from an element rather than from the page's text (a title, an alternative
    // text, a control's label or value) takes the element's text range as its place on the
    // page: highlighting colours the element it names, and reading goes on after it.
    void placeOnPage(qlHtmlInfoClass& unit) const;

    qlRangerClass m_ranger;
    qlRangeFromPointClass m_fromPoint;
    qlRangeFromHwndClass m_fromHwnd;
    qlRangeHelperClass m_helper;
    qlHtmlOpsClass m_htmlOps;
    const qlPrefsClass* m_prefs = nullptr;
    qlHtmlInfoClass m_speakInfo;
    qlHtmlInfoClass m_highlighted;
    qlHtmlInfoClass m_hover;
    qlHtmlInfoClass m_session;
    qlNavigateClass m_navigator;
    qlChunkClass m_chunks;
    qlTagRulesClass m_tagRules;
    bool m_haveSession = false;
    long m_settleCount = 0;
    long m_settleThreshold = 1;
    bool m_settled = false;
    long m_readyX = -1, m_readyY = -1;
    bool m_ready = false;
    bool m_focusChanged = false;
    std::uint32_t m_fgColor = 0x000000;
    std::uint32_t m_bgColor = 0x00FFFF;
    std::uint32_t m_hoverColor = 0x0000FF;
    std::u16string m_fgColorText = u"000000";
    std::u16string m_bgColorText = u"ffff00";
    std::u16string m_hoverColorText = u"ff0000";
    bool m_hoverOverHighlight = false;
    bool m_shadeImages = true;
    qlStoreClass m_store;
    bool m_colourOnly = false;
    bool m_hilite = true;
    bool m_pullWindowsToFront = false;
    bool m_allowBackgroundHover = false;
    win::HWND m_lastHoverableWindow = 0;
    win::HWND m_hwCurrent = 0;
    bool m_canUnhighlight = false;
    long m_lastX = -1, m_lastY = -1;
    bool m_haveDropDownRect = false;
    qlRect m_dropDownRect;
    std::u16string m_lastFormText;
    win::HWND m_lastListWindow = 0;
    bool m_noReset = false;
    bool m_stopSpeech = false;
    bool m_speechHighlight = true;
    bool m_justStarted = false;
    bool m_contRead = false;
    long m_startKind = 0;
    bool m_inTimer = false;
    std::u16string m_headerData;
    bool m_hoverPaint = true;
    std::optional<std::u16string> m_savedFieldBackground;
    bool m_fieldColoured = false;
    qlRect m_flashRect;
    bool m_flashRectValid = false;
};

}  // namespace vl::htmlctrl
