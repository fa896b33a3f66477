// Starting a unit and stepping on by sentence.
#include "htmlctrl/desktop/qlEngine.h"
#include "htmlctrl/qlDebugLogClass.h"

namespace vl::htmlctrl {
namespace {

bool StartFails(std::u16string_view line) {
    trace(line);
    return false;
}

}  // namespace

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
    unHighlightCurrentRange();
    win::HWND hover = 0, current = 0;
    if (m_hover.getHwnd(hover) && (!m_speakInfo.getHwnd(current) || current != hover)) return false;
    trace(u"qlEngine::fastForward - enter");
    trace(u"qlEngine::fastForward - checking hasrange");
    if (!m_speakInfo.hasRange())
        return StartFails(u"qlEngine::fastForward - no start range stored");
    const long code = m_speakInfo.getTextCode();
    if (code != TXTCODE_RANGE && code != TXTCODE_FORMFIELD && code != TXTCODE_EQUATION)
        return false;
    trace(u"qlEngine::fastForward - getRangeOnly");
    if (m_speakInfo.getRangeOnly()) {
        trace(u"qlEngine::fastForward - calling ffwdsentence");
        return ffwdSentence();
    }
    if (code != TXTCODE_RANGE) return ffwdSentence();
    return StartFails(u"qlEngine::fastForward - abort, element range");
}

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
