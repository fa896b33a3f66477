// The control's life, its properties and what the browser helper's reports set off.
#include "htmlctrl/control/CHtmlctrlCtrl.h"

#include <charconv>

#include "htmlctrl/control/qlDebugDialog.h"
#include "htmlctrl/control/qlMessageHandler.h"
#include "htmlctrl/desktop/qlWindowFinderClass.h"
#include "htmlctrl/qlDebugLogClass.h"
#include "htmlctrl/qlSwitchesClass.h"
#include "platform/com/bstr.h"
#include "platform/win/machine.h"
#include "platform/win/message_queue.h"
#include "platform/win/paths.h"

namespace vl::htmlctrl {
namespace {

// Lower-case digits without prefix or leading zeros, so 0x1A2B gives 1a2b. to_chars writes no
// terminator, hence the string is built from the range up to end.
std::u16string Hex(win::HWND window) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, window, 16).ptr;
    return std::u16string(digits, end);
}

}  // namespace

// The order matters: the default file name is stored and the trace log has its screen before
// onIniFileChanged runs, which loads the file named in m_texts and ends by applying the screen
// switch.
CHtmlctrlCtrl::CHtmlctrlCtrl() {
    m_engine.setPrefs(&m_prefs);
    m_numbers[HtmlctrlIE::canHighlight] = 1;
    // The full program folder, however long its path.
    m_texts[HtmlctrlIE::iniFile] = win::JoinPath(win::Machine::ProgramFolder(), u"html.ini");
    qlDebugLog().setScreen(&qlDebugWindow());
    onIniFileChanged();
}

CHtmlctrlCtrl::~CHtmlctrlCtrl() {
    // The timer is killed while its window still exists. onTimer clears m_timerId, so a timer that
    // has already fired is not killed again.
    if (m_timerId != 0) win::KillTimer(qlMessageHandler::instance().window(this), m_timerId);
    qlMessageHandler::instance().destroyWindow(this);
    qlDebugLog().closeScreen();
    // The trace log and the switches keep no pointer to a store that goes with the control.
    qlDebugLog().setPrefs(nullptr);
    qlSwitches().setPrefs(nullptr);
    qlWindowFinder().setPrefs(nullptr);
}

HRESULT CHtmlctrlCtrl::getText(DISPID id, BSTR* out) const {
    *out = com::AllocBstr(m_texts.at(id));
    return S_OK;
}

HRESULT CHtmlctrlCtrl::putText(DISPID id, BSTR value) {
    m_texts.at(id) = std::u16string(com::View(value));
    propertyChanged(id);
    return S_OK;
}

HRESULT CHtmlctrlCtrl::getBool(DISPID id, VARIANT_BOOL* out) const {
    *out = m_numbers.at(id) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

// VARIANT_TRUE is -1, so a put of it stores 1, and getBool turns that 1 back into -1.
HRESULT CHtmlctrlCtrl::putBool(DISPID id, VARIANT_BOOL value) {
    // Several engine switches are tested for exactly 1.
    m_numbers.at(id) = value != 0 ? 1 : 0;
    propertyChanged(id);
    return S_OK;
}

HRESULT CHtmlctrlCtrl::getNumber(DISPID id, LONG* out) const {
    *out = m_numbers.at(id);
    return S_OK;
}

HRESULT CHtmlctrlCtrl::putNumber(DISPID id, LONG value) {
    m_numbers.at(id) = value;
    propertyChanged(id);
    return S_OK;
}

// Called once the new value is stored, it reads that value back and hands it to the part that acts
// on it. A property that must take effect at once needs a case here; without one it is only stored
// and marks the control modified.
void CHtmlctrlCtrl::propertyChanged(DISPID id) {
    namespace ie = HtmlctrlIE;
    const std::u16string& text = m_texts[id];
    const bool on = numberOn(id);
    switch (id) {
        case ie::iniFile:
            onIniFileChanged();
            break;
        case ie::readyToSpeak:
            traceBool(u"CHtmlctrlCtrl::OnReadyToSpeakChanged", m_numbers[id]);
            break;
        case ie::pauseTag:
            m_engine.wordList().setPauseTag(text);
            break;
        case ie::bookmarkPrefix:
            m_engine.wordList().setBookmarkPrefix(text);
            break;
        case ie::bookmarkSuffix:
            m_engine.wordList().setBookmarkSuffix(text);
            break;
        case ie::firstBookmark:
            m_engine.wordList().setFirstBookmark(m_numbers[id]);
            break;
        case ie::fgColor:
            m_engine.setFgColor(text);
            break;
        case ie::bgColor:
            m_engine.setBgColor(text);
            break;
        case ie::hoverColor:
            m_engine.setHoverColor(text);
            break;
        case ie::hoverShade:
            m_engine.setHoverShade(on);
            break;
        case ie::hoverOverHighlight:
            m_engine.setHoverOverHighlight(on);
            break;
        case ie::hoverShadeImg:
            m_engine.setHoverShadeImg(on);
            break;
        case ie::allowBackgroundHover:
            m_engine.setAllowBackgroundHover(on);
            break;
        case ie::pullWindowsToFront:
            m_engine.setPullWindowsToFront(on);
            break;
        case ie::contRead:
            m_engine.setContRead(on);
            return;  // the one put that leaves the control unmodified
        case ie::digForWindow:
            qlWindowFinder().setDigForWindow(on);
            break;
        case ie::doHoverPaint:
            m_engine.setDoHoverPaint(on);
            break;
        // These switches and the build options below are kept outside the control, so a put here
        // is seen wherever qlSwitches and qlBuildOptions are read.
        case ie::doChunk:
            qlSwitches().setDoChunk(on);
            break;
        case ie::doColor:
            qlSwitches().setDoColor(on);
            break;
        case ie::hyperlinks:
            qlBuildOptions().setHyperlinks(on);
            break;
        case ie::requireSelectionForBuild:
            qlBuildOptions().setRequireSelectionForBuild(on);
            break;
        default:  // canHighlight, waitCount, pipeReplace, stopSpeechNow: stored only
            break;
    }
    // The constructor calls onIniFileChanged directly, so loading the default file does not set
    // this flag.
    m_modified = true;
}

// The file is loaded first, so the store holds the new settings when the switches, engine and
// trace log are given it; applyScreenSwitch comes last, when the trace log has the store.
void CHtmlctrlCtrl::onIniFileChanged() {
    m_prefs.load(m_texts[HtmlctrlIE::iniFile]);
    qlSwitches().setPrefs(&m_prefs);
    m_engine.setPrefs(&m_prefs);
    qlDebugLog().setPrefs(&m_prefs);
    qlDebugLog().applyScreenSwitch();
}

void CHtmlctrlCtrl::fire(HtmlctrlIE::Event event, std::vector<com::Variant> args) {
    m_events.FireDispatch(event, args);
}

// Type 1 is a navigation about to start and type 2 one that has completed; type 3 is ignored and
// other types are only traced. The answer is true in each case, so it does not tell the caller
// whether an event was fired.
bool CHtmlctrlCtrl::processBhoEvent(const NavigationRecord& record) {
    trace(u"** CHtmlctrlCtrl::processBhoEvent");
    switch (record.type) {
        case 1: {
            traceHex(u"** CHtmlctrlCtrl::processBhoEvent: beforenav", LONG(record.window));
            trace(u"Halt with window: " + Hex(record.window) + u" and URL: " + record.url);
            if (!m_engine.isWindowToHalt(record.window)) break;
            // The highlight goes before the address is checked, so a navigation listed under
            // navsuppress still loses it, but resets no chunks, releases no equation and fires no
            // event.
            m_engine.unHighlightCurrentRange();
            traceText(u"** CHtmlctrlCtrl::processBhoEvent  check URL", record.url);
            if (m_prefs.isPrefixListed(record.url, u"navsuppress")) break;
            m_engine.resetChunks();
            trace(u"** CHtmlctrlCtrl::processBhoEvent URL OK");
            // haltSpeech goes out before navStart, so the host is told to stop before it is told
            // of the new address.
            fire(HtmlctrlIE::haltSpeech, {com::Variant(u"nav")});
            fire(HtmlctrlIE::navStart,
                 {com::Variant(record.url), com::Variant(LONG(record.window))});
            trace(u"** CHtmlctrlCtrl::processBhoEvent FireNavStart");
            m_engine.releaseEquation();
            break;
        }
        case 2:
            traceText(u"** CHtmlctrlCtrl::processBhoEvent  FireNavComplete", record.url);
            fire(HtmlctrlIE::navComplete,
                 {com::Variant(record.url), com::Variant(LONG(record.window))});
            break;
        case 3:
            break;
        default:
            traceInt(u"## Default BHO event, not handled", record.type);
            break;
    }
    trace(u"** CHtmlctrlCtrl::processBhoEvent exit");
    return true;
}

// Unlike a navigation, this halt leaves the highlight and the equation alone and resets the chunks
// after the event. The argument "halt" lets the host tell it from the "nav" of processBhoEvent.
void CHtmlctrlCtrl::ProcessHaltEvent(win::HWND window) {
    traceHex(u"** CHtmlctrlCtrl::ProcessHaltEvent", LONG(window));
    if (m_engine.isWindowToHalt(window)) {
        trace(u"** CHtmlctrlCtrl::ProcessHaltEvent hwnd match");
        fire(HtmlctrlIE::haltSpeech, {com::Variant(u"halt")});
        trace(u"**haltSpeech Fired");
        m_engine.resetChunks();
    }
    trace(u"** CHtmlctrlCtrl::ProcessHaltEvent  exit");
}

// Calls that follow one another within the delay put the action off: with calls at zero and at
// half a delay, the timer fires at one and a half delays.
void CHtmlctrlCtrl::restartTimer(win::HWND timerWindow) {
    // Setting the same timer again counts the delay from now.
    if (m_timerArmed) win::KillTimer(timerWindow, m_timerId);
    m_timerId = win::SetTimer(timerWindow, kTimerId, kTimerDelayMs);
    m_timerArmed = true;
}

// Makes the timer a single shot: system timers repeat until killed, so the first tick kills its
// own, and a tick that arrives with nothing armed is ignored.
void CHtmlctrlCtrl::onTimer(win::HWND timerWindow) {
    if (!m_timerArmed) return;
    win::KillTimer(timerWindow, m_timerId);
    m_timerId = 0;
    // When inTimer is true the tick is used up without a repaint, and none is tried again until
    // restartTimer is called.
    if (!m_engine.inTimer()) {
        trace(u"CHtmlctrlCtrl::OnTimer - repaint");
        m_engine.timerAction();
    }
    m_timerArmed = false;
}

HRESULT CreateHtmlctrlCtrl(REFIID iid, void** object) {
    return com::CreateInstance<CHtmlctrlCtrl>(iid, object);
}

}  // namespace vl::htmlctrl
