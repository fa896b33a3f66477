/*
 * Drives the hover reader's timer and holds the window searches that its passes share. Each tick
 * enters RetrieveWindowText, which lets one pass run at a time, gives it the pointer position and
 * then refreshes the MP3 box. Text found on a page leaves through SpeakIEText and the
 * AccessibilityText event. The passes communicate through the shared program state, so the flags
 * set here outlast a single pass.
 */
#include "app/reading/VLConds.h"

#include <array>
#include <chrono>
#include <cmath>

#include "app/mainform/frmMainAct.h"
#include "app/shell/Program.h"
#include "app/shell/modHook.h"
#include "app/shell/modMain.h"
#include "platform/desktop/pointer.h"
#include "platform/win/clock.h"
#include "platform/win/message_queue.h"
#include "platform/win/window.h"
#include "platform/win/window_walk.h"

namespace vl::app {

namespace {

constexpr std::u16string_view kIEServerClass = u"Internet Explorer_Server";

// Compared whole and case-sensitively. A drop-down class must be listed here as well as in
// IsBrowserDropDown, or ValidBrowserType never flags it.
constexpr std::array<std::u16string_view, 10> kBrowserClasses{
    u"IEFrame",           u"CabinetWClass", u"ExploreWClass",
    u"BrowserFrameClass", kIEServerClass,   u"MozillaUIWindowClass",
    u"NS_AE_WindowClass", u"ComboLBox",     u"Internet Explorer_TridentCmboBx",
    u"MozillaWindowClass"};

bool IsBrowserDropDown(std::u16string_view windowClass) {
    return windowClass == u"Internet Explorer_TridentCmboBx" || windowClass == u"ComboLBox";
}

}  // namespace

VLConds::~VLConds() {
    // The timer callback captures this object, so the timer must be gone before the object is.
    Quit();
}

void VLConds::Delay(std::int32_t milliseconds) {
    delay_ = milliseconds;
    interval_ = static_cast<std::uint32_t>(milliseconds);
    // A running timer takes the new interval at once.
    if (timerId_ != 0)
        win::SetTimer(0, timerId_, interval_, [this](auto...) { RetrieveWindowText(); });
}

void VLConds::Start() {
    // A second timer would overwrite the only stored id, and Quit could then no longer stop the
    // first.
    if (timerId_ != 0) return;
    timerId_ = win::SetTimer(0, 0, interval_, [this](auto...) { RetrieveWindowText(); });
}

void VLConds::Quit() {
    if (timerId_ == 0) return;
    win::KillTimer(0, timerId_);
    timerId_ = 0;
}

void VLConds::RetrieveWindowText() {
    ProgramState& s = program_.state;
    // Once Exit is chosen the reader stays still: the unload waits for no pass under way, and a
    // pass after pass (each waiting for the Firefox extension, say) would hold it off for ever.
    if (s.modMain.gblnRetrieving || s.frmMainAct.blnUnload) return;
    // The flag is raised before any work because a pass may pump messages, and a timer tick
    // delivered then would start a second pass inside the first.
    s.modMain.gblnRetrieving = true;
    try {
        ProcessWindowText(desktop::GetCursorPos());
    } catch (...) {
        // A failed pass ends quietly; the next tick starts afresh.
    }
    // Reached after a failed pass too, since the catch swallows everything; were it skipped, the
    // flag would turn away all later passes.
    s.modMain.gblnRetrieving = false;
    UpdateMp3CheckBox();
}

void VLConds::UpdateMp3CheckBox() {
    const ProgramState& s = program_.state;
    // Disabled in one case only: on Windows 8 with the pointer not over Firefox. Over Firefox, or
    // with gblnWindows8 false, the box is enabled.
    if (form_) form_->chkMP3->Enabled(!(s.modMain.gblnWindows8 && !s.modMain.gblnOverFirefox));
}

void VLConds::SpeakIEText(std::int16_t intWords, std::int16_t intTextCode,
                          std::u16string_view strSpeechText) {
    ProgramState& s = program_.state;
    if (intTextCode == TextCode::SpeakOnly) {
        if (strSpeechText == s.modMain.gstrLastCode99Text) return;
        // Noted before the event is raised, so a text whose handler fails is not offered again at
        // the next pass. Only the last text counts: Home, Home raises once, but Home, Back, Home
        // raises three times. Other text codes neither consult nor change it.
        s.modMain.gstrLastCode99Text = strSpeechText;
    }
    try {
        if (AccessibilityText)
            AccessibilityText(u"", strSpeechText, SpeakingStatus::Page, intWords, intTextCode);
    } catch (...) {
        // The speech pipeline reports its own failures; the page reading goes on.
    }
}

bool VLConds::ValidBrowserType(std::u16string_view windowClass) {
    bool valid = false;
    for (std::u16string_view browserClass : kBrowserClasses)
        valid = valid || windowClass == browserClass;
    // Written on every call, so a class outside the table also clears it. ComboLBox returns true
    // and sets it; IEFrame returns true and clears it.
    program_.state.modMain.gblnOverBrowserCombo = valid && IsBrowserDropDown(windowClass);
    return valid;
}

win::HWND VLConds::FindIEServerWindow(win::HWND& window) {
    if (window == 0) return 0;
    for (;;) {
        if (win::GetClassName(window) == kIEServerClass) return window;
        const win::HWND parent = win::GetParent(window);
        if (parent == 0) return 0;
        // Moves the caller's own variable, so after a failed search it holds the last window that
        // had no parent.
        window = parent;
    }
}

void VLConds::FindWindowHandles(win::HWND& window) {
    // Stores 0 when the search fails, which clears the document window of an earlier page.
    program_.state.modMain.glngIEServerHwnd = FindIEServerWindow(window);
}

win::HWND VLConds::FindMozillaTopWindow(win::HWND window) {
    if (window == 0) return 0;
    // Tests the class of each parent, never that of the starting window, so a nonzero result alone
    // does not prove a Firefox window. From a child inside two nested Firefox windows it climbs
    // twice and returns the outer one.
    for (win::HWND parent = win::GetParent(window); parent != 0; parent = win::GetParent(window)) {
        bool firefox = false;
        for (std::u16string_view firefoxClass : modHook::kFirefoxClasses)
            firefox = firefox || win::GetClassName(parent) == firefoxClass;
        if (!firefox) break;
        window = parent;
    }
    return window;
}

void VLConds::RememberBrowserWindow(win::HWND window) {
    win::HWND candidate = FindMozillaTopWindow(window);
    if (candidate == 0) return;
    if (BrowserHwnd == 0) {
        BrowserHwnd = candidate;
    } else if (candidate != BrowserHwnd && BrowserThreadId != 0 && BrowserProcessId != 0) {
        const win::ThreadProcess ids = win::GetWindowThreadProcessId(candidate);
        // Suppose window 100 is remembered with thread 7, process 40. Window 200 of thread 9,
        // process 40 matches by process, so 100 stays and its own ids are read again below. Window
        // 300 of thread 11, process 50 matches neither and takes its place.
        if (ids.thread == BrowserThreadId || ids.process == BrowserProcessId)
            candidate = BrowserHwnd;
        else
            BrowserHwnd = candidate;
    }
    const win::ThreadProcess ids = win::GetWindowThreadProcessId(candidate);
    BrowserThreadId = ids.thread;
    BrowserProcessId = ids.process;
}

// Blocks the calling thread, so timer ticks and input wait too. The time is rounded to whole
// milliseconds: 0.25 gives 250.
void VLConds::WaitSeconds(float seconds) {
    // The layer's monotonic clock does not jump at midnight.
    win::Sleep(win::Millis(std::lround(seconds * 1000.0f)));
}

}  // namespace vl::app
