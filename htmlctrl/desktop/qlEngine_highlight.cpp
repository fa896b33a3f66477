// Unit and word highlighting of the reading engine.
#include "htmlctrl/contained.h"
#include "htmlctrl/desktop/qlEngine.h"
#include "htmlctrl/qlDebugLogClass.h"
#include "htmlctrl/qlMathPlayerClass.h"
#include "htmlctrl/qlSwitchesClass.h"
#include "platform/html/style.h"

namespace vl::htmlctrl {
namespace {

// Traces the reason for an early exit and answers false. Callers for whom the exit is no failure
// append `, true`, which replaces the answer but keeps the trace.
bool HighlightFails(std::u16string_view line) {
    trace(line);
    return false;
}

}  // namespace

bool qlEngine::isFormUnit(const qlHtmlInfoClass& unit) const {
    const long code = unit.getTextCode();
    return code == TextCode::FormField || code == TextCode::ListText ||
           code == TextCode::DropDownText;
}

void qlEngine::selectEnd(const RangePtr& range) const {
    // A copy is collapsed, so the caller's range keeps its extent. Argument 0 collapses to the end
    // and 1 to the start, here and in the other calls.
    const RangePtr caret = m_helper.duplicateRange(range);
    if (caret && m_helper.collapseRange(caret, 0)) m_helper.selectRange(caret);
}

void qlEngine::restoreStoredColouring() {
    // The order matters: places are saved while the old markup stands, the formatting is restored,
    // and only then are the ranges rebuilt on the changed markup. With nothing stored, the restore
    // is skipped and the rebuilding still runs.
    m_highlighted.preserveRange();
    m_speakInfo.preserveRange();
    win::HWND window = 0;
    if (m_store.isStored() && m_speakInfo.getHwnd(window)) {
        m_store.m_hwnd = window;
        trace(u"highlightcurrentrange - restoring");
        m_store.restore(m_colourOnly);
        trace(u"highlightcurrentrange - restore complete");
    }
    m_highlighted.reconstructRange();
    // The colouring just taken off changed the markup under the current unit as well.
    m_speakInfo.reconstructRange();
}

bool qlEngine::highlightFormField() {
    // A second call must not go on: it would save the highlight colour as the field's own
    // background, and undoing would then leave the field coloured.
    if (m_fieldColoured) return true;
    m_canUnhighlight = false;
    ElementPtr field;
    if (!m_speakInfo.getElement(field)) return false;
    const auto tag = m_helper.getTag(field);
    if (!tag || !prefs().isListed(*tag, u"inputs")) return false;
    // A field reached from the pointer is accepted without colouring, so nothing is saved and
    // there is nothing to undo. Otherwise the old background is read before it is overwritten, and
    // `m_highlighted` remembers which field to give it back to.
    if (!m_speakInfo.getFromPoint()) {
        const auto style =
            Contained(std::shared_ptr<html::Style>(), [&] { return field->style(); });
        if (!style) return true;
        m_savedFieldBackground =
            Contained(std::optional<std::u16string>(), [&] { return style->backgroundColor(); });
        m_fieldColoured = true;
        Contained(false, [&] { return style->setBackgroundColor(m_bgColorText); });
        m_canUnhighlight = true;
        m_highlighted.clone(m_speakInfo);
    }
    return true;
}

bool qlEngine::highlightcurrentrange() {
    trace(u"highlightcurrentrange - enter");
    m_speechHighlight = true;
    // Until word 0 arrives, `highlightWord` refuses other words, so a late report from the
    // previous unit, say word 7, cannot move the selection in this one.
    m_justStarted = true;
    if (!m_hilite) return HighlightFails(u"highlightcurrentrange - coloring disabled"), true;
    if (m_speakInfo.getTextCode() == TextCode::Equation) {
        m_highlighted.clone(m_speakInfo);
        m_canUnhighlight = true;
        return true;
    }
    if (isFormUnit(m_speakInfo)) return highlightFormField();
    if (!m_speakInfo.hasRange()) return HighlightFails(u"highlightcurrentrange - no range");

    trace(u"highlightcurrentrange - checking for stored stuff");
    // Earlier colouring has to come off before `m_store.store` below, or the store would keep the
    // control's own colours as the page's formatting.
    restoreStoredColouring();
    trace(u"highlightcurrentrange - checking if we should hilite");
    if (!m_speakInfo.getDoHilite())
        return HighlightFails(u"highlightcurrentrange - getDoHilite FALSE");

    trace(u"highlightcurrentrange - cloning");
    m_highlighted.clone(m_speakInfo);
    trace(u"highlightcurrentrange - storing format");
    m_store.store(m_highlighted);
    trace(u"highlightcurrentrange - stored format");
    RangePtr range;
    m_highlighted.getRange(range);
    trace(u"highlightcurrentrange - got range to chunk");
    m_chunks.processRange(range);
    trace(u"highlightcurrentrange - processed range for chunks");
    // In chunk mode nothing is coloured yet: `highlightChunkWord` colours a chunk when one of its
    // words is spoken, and sets `m_canUnhighlight` itself.
    if (m_chunks.isChunkModeActive()) {
        traceInt(u"highlightcurrentrange", 1);
        return true;
    }
    trace(u"highlightcurrentrange - performing actual hilite");
    const bool coloured = m_htmlOps.hiliteRange(m_highlighted);
    scrollCurrentRange();
    traceInt(u"Highlight complete", coloured);
    if (m_highlighted.getRange(range)) selectEnd(range);
    trace(u"highlightcurrentrange - performed actual hilite");
    if (coloured) m_canUnhighlight = true;
    traceInt(u"highlightcurrentrange", coloured);
    return coloured;
}

bool qlEngine::unhighlightFormField() {
    if (m_fieldColoured) {
        ElementPtr field;
        // The element comes from the coloured copy, not from `m_speakInfo`, which may already hold
        // another unit.
        const auto style =
            m_highlighted.getElement(field)
                ? Contained(std::shared_ptr<html::Style>(), [&] { return field->style(); })
                : nullptr;
        // A field whose style cannot be had stays coloured: keep it undoable.
        if (!style) return false;
        Contained(false,
                  [&] { return style->setBackgroundColor(m_savedFieldBackground.value_or(u"")); });
        m_canUnhighlight = false;
    }
    m_fieldColoured = false;
    return true;
}

bool qlEngine::unHighlightCurrentRange() {
    trace(u"qlEngine::unHighlightCurrentRange - Enter");
    m_speechHighlight = false;
    if (m_speakInfo.getTextCode() == TextCode::Equation) {
        qlMathPlayer().restoreEquation(m_highlighted);
        m_canUnhighlight = false;
        m_haveSession = false;
        m_settleCount = 0;
        return true;
    }
    // Without a colouring to undo, the call stops here, so a repeated call does not restore the
    // page twice.
    if (!m_canUnhighlight)
        return HighlightFails(u"Unhighlight prevented - no matching highlight call");
    if (isFormUnit(m_highlighted)) return unhighlightFormField();

    // -1 passes the speech-highlight test although the flag was just cleared. If no word has been
    // spoken yet, the call ends at the `m_justStarted` test and the selection stays as it is.
    highlightWord(-1);
    m_speechHighlight = false;
    trace(u"qlEngine::unHighlightCurrentRange - removed highlighted word");
    if (!m_hilite)
        return HighlightFails(u"qlEngine::unHighlightCurrentRange - doHilite is false"), true;
    if (!m_highlighted.getDoHilite())
        return HighlightFails(u"qlEngine::unHighlightCurrentRange - getDoHilite FALSE");
    trace(u"qlEngine::unHighlightCurrentRange - checking for range");
    if (!m_highlighted.hasRange())
        return HighlightFails(u"qlEngine::unHighlightCurrentRange - hasRange failed");

    trace(u"qlEngine::unHighlightCurrentRange - preserveRange");
    // Restoring changes markup that each of these units may lie in, so all are saved before it and
    // rebuilt after it. The session takes part only when one was started.
    qlHtmlInfoClass* const kept[] = {&m_speakInfo, &m_hover, &m_highlighted,
                                     m_haveSession ? &m_session : nullptr};
    for (auto* unit : kept)
        if (unit) unit->preserveRange();
    trace(u"qlEngine::unHighlightCurrentRange - restore format");
    win::HWND window = 0;
    m_speakInfo.getHwnd(window);
    m_store.m_hwnd = window;
    m_store.restore(m_colourOnly);
    trace(u"qlEngine::unHighlightCurrentRange - reconstruct range");
    for (auto* unit : kept)
        if (unit) unit->reconstructRange();
    if (m_hover.isLive() && m_hover.getTextCode() == TextCode::AltText) timerAction();

    m_canUnhighlight = false;
    trace(u"Can unhighlight=FALSE");
    // In continuous reading the count survives, so the unit under the pointer does not begin its
    // wait anew; otherwise the pointer has to rest for the full time again.
    if (!m_contRead) m_settleCount = 0;
    m_settled = false;
    trace(u"qlEngine::unHighlightCurrentRange - exit");
    return true;
}

bool qlEngine::highlightWord(long n) {
    // The start and end marks of speech (-2, -4, -5) name no word: nothing to show, and the
    // first word is still awaited.
    if (n < -1) return true;
    if (!m_speechHighlight && n != -1)
        return HighlightFails(u"qlEngine::highlightWord - canSpeechHighlight FALSE");
    if (m_justStarted && n != 0)
        return HighlightFails(u"qlEngine::highlightWord - justStartedHighlight");
    m_justStarted = false;
    traceInt(u"qlEngine::highlightWord: ", n);
    if (m_speakInfo.getTextCode() == TextCode::Equation) {
        trace(u"qlEngine::highlightWord - got Mathplayer word");
        qlMathPlayer().highlightEquationWord(n);
        return true;
    }
    if (m_speakInfo.getTextCode() != TextCode::Range) return true;
    if (!m_speakInfo.hasRange()) return HighlightFails(u"qlEngine::highlightWord - no range");
    trace(u"qlEngine::highlightWord - checking built status");
    if (!m_ranger.isBuilt()) return HighlightFails(u"qlEngine::highlightWord - no range object");
    trace(u"qlEngine::highlightWord - get wordcount");
    // Valid indexes end at the count less one: with 5 words, 4 passes and 5 is refused.
    if (n >= m_ranger.getRawWordCount())
        return HighlightFails(u"qlEngine::highlightWord - index out of range");
    trace(u"qlEngine::highlightWord - getting range");
    RangePtr range;
    if (!m_speakInfo.getRange(range))
        return HighlightFails(u"qlEngine::highlightWord - getRange failed");
    // Selecting the unit's collapsed start replaces the word's selection with a caret, which takes
    // the word mark off.
    if (n == -1) {
        trace(u"qlEngine::highlightWord - remove highlighted word");
        if (!m_helper.collapseRange(range, 1))
            return HighlightFails(u"qlEngine::highlightWord - collapse failed (-1)");
        trace(u"qlEngine::highlightWord - collapsed 1");
        if (!m_helper.selectRange(range))
            return HighlightFails(u"qlEngine::highlightWord - select failed (-1)");
        trace(u"qlEngine::highlightWord - selected 1");
        trace(u"qlEngine::highlightWord - end");
        return true;
    }
    trace(u"qlEngine::highlightWord - actual word");
    return m_chunks.isChunkModeActive() ? highlightChunkWord(n) : highlightPlainWord(n, range);
}

bool qlEngine::highlightChunkWord(long n) {
    const long chunk = m_chunks.chunkOfWord(n);
    // Work is done only when the chunk changes. If words 4 to 6 map to chunk 1 and word 3 to chunk
    // 0, word 4 moves the colour and words 5 and 6 return here.
    if (chunk == m_chunks.getCurrentChunk()) return true;
    m_highlighted.preserveRange();
    m_speakInfo.preserveRange();
    win::HWND window = 0;
    if (m_store.isStored() && m_speakInfo.getHwnd(window)) {
        m_store.m_hwnd = window;
        m_store.restore(m_colourOnly);
    }
    m_highlighted.reconstructRange();
    m_speakInfo.reconstructRange();
    const RangePtr chunkRange = m_chunks.getChunkRange(chunk);
    // A word in no chunk has index -1 and gets no range. The previous chunk's colour is already
    // off by then, so such a word is spoken with nothing coloured.
    if (!chunkRange) return false;
    m_canUnhighlight = false;
    m_highlighted.clone(m_speakInfo);
    // Only the coloured copy is narrowed to the chunk, so storing and colouring touch that part
    // alone, while `m_speakInfo` keeps the whole unit for the words to come.
    m_highlighted.setRange(chunkRange);
    m_store.store(m_highlighted);
    const bool coloured = m_htmlOps.hiliteRange(m_highlighted);
    RangePtr range;
    if (m_highlighted.getRange(range)) selectEnd(range);
    if (coloured) m_canUnhighlight = true;
    m_chunks.setCurrentChunk(chunk);
    return true;
}

bool qlEngine::highlightPlainWord(long n, const RangePtr& range) {
    if (qlSwitches().doChunk()) return true;
    if (!m_helper.collapseRange(range, 1))
        return HighlightFails(u"qlEngine::highlightWord - collapse failed (n)");
    // One spoken word may cover several of the browser's words. For n = 5 and a span of 2, the
    // collapsed range moves on 5 words, expands to the word there, and its end moves 1 further,
    // selecting two. A span of 0 or less shows nothing and counts as success.
    const long span = m_ranger.getWordSpan(n);
    if (span <= 0) return true;
    trace(u"qlEngine::highlightWord - collapsed 2");
    if (n > 0 && !m_helper.moveRangeByWord(range, n))
        return HighlightFails(u"qlEngine::highlightWord - move range failed (n)");
    trace(u"qlEngine::highlightWord - moved 2");
    if (!m_helper.expandRange(range, u"word"))
        return HighlightFails(u"qlEngine::highlightWord - expand failed (n)");
    if (span > 1 && !m_helper.moveRangeEndByWord(range, span - 1))
        return HighlightFails(u"qlEngine::highlightWord - expand failed(>1)");
    trace(u"qlEngine::highlightWord - expanded 2");
    if (!m_helper.selectRange(range))
        return HighlightFails(u"qlEngine::highlightWord - select failed (n)");
    trace(u"qlEngine::highlightWord - selected (n)");
    trace(u"qlEngine::highlightWord - end");
    return true;
}

bool qlEngine::scrollCurrentRange() {
    trace(u"qlEngine::scrollCurrentRange - enter");
    if (m_speakInfo.getTextCode() != TextCode::Range)
        return HighlightFails(u"qlEngine::scrollCurrentRange - not text range");
    RangePtr start, end;
    if (!m_speakInfo.getRange(start) || !m_speakInfo.getRange(end))
        return HighlightFails(u"qlEngine::scrollCurrentRange - missing range object");
    // Each end of the unit is selected in turn as a caret, the end last, so the selection finishes
    // there. Results of these calls are not checked; only a missing range or another kind of unit
    // answers false.
    m_helper.collapseRange(start, 1);
    m_helper.selectRange(start);
    m_helper.collapseRange(end, 0);
    m_helper.selectRange(end);
    trace(u"qlEngine::scrollCurrentRange - scroll OK");
    return true;
}

}  // namespace vl::htmlctrl
