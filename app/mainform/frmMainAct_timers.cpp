// The main form's two running ticks: the focus tick (tmrFocus), which follows the window and the
// page in front, and the housekeeping tick (tmrMouse), which carries out what event handlers
// leave for it, the program's deferred unload among them.
#include <array>

#include "app/mainform/frmMainAct.h"
#include "app/mainform/frmMainActCalls.h"
#include "app/shell/App.h"
#include "app/shell/ComCalls.h"
#include "app/shell/ErrorHandling.h"
#include "app/shell/Program.h"
#include "app/shell/RecordedSteps.h"
#include "app/shell/modHook.h"
#include "app/shell/modMain.h"
#include "app/shell/modMain_browser.h"
#include "app/shell/modMain_site.h"
#include "app/shell/modSpeech.h"
#include "interfaces/LINKSCOUTLib.h"
#include "interfaces/ReaderWin.h"
#include "platform/win/caret.h"
#include "platform/win/shell_execute.h"
#include "platform/win/window.h"
#include "platform/win/window_input.h"

namespace vl::app {
namespace {

// Windows of the program itself that may come to the front without ending a Play.
constexpr std::u16string_view kFocusToolbarTitle = u"Vocaline 6 Toolbar";
constexpr std::u16string_view kFocusTextReaderTitle = u"Vocaline Text Reader";
// The program's PDF window.
constexpr std::u16string_view kFocusPdfTitle = u"Vocaline PDF";

// The About tab's read-only boxes, whose caret is kept hidden.
constexpr std::array<std::u16string_view, 5> kAboutReadOnlyBoxes{
    u"txtOnlineHelp", u"txtVersion", u"txtDesc", u"txtVisitVL", u"txtTitle"};

}  // namespace

win::HWND frmMainAct::GetInnerIEWindow(win::HWND ForeGroundHWND) {
    const auto info = win::GetGUIThreadInfo(win::GetWindowThreadProcessId(ForeGroundHWND).thread);
    return info ? info->focus : 0;
}

void frmMainAct::tmrFocus_Timer() {
    // The site check inside a tick may wait for the user (the online PDF question) while this
    // timer keeps ticking; such a tick would check the same page again and ask again.
    if (inFocusTick_) return;
    const ScopedFlag running(inFocusTick_);
    // Nothing inside is trapped: an error ends the tick, logged, and the next tick starts afresh.
    Contained(program(), u"tmrFocus_Timer", [&] { FocusTick(); });
}

void frmMainAct::RunFocusTick() {
    if (tmrFocus->Timer) tmrFocus->Timer();
}

void frmMainAct::StopAllThenFocusTick() {
    recorded::StopAll(program());
    RunFocusTick();
}

void frmMainAct::FocusTick() {
    auto& m = program().state.modMain;
    auto& f = program().state.frmMainAct;

    const win::HWND front = win::GetForegroundWindow();  // 1
    if (front == 0) return;
    const std::u16string title = win::GetWindowText(front);
    // 2: leaving the window a Play was made for ends the Play state (the speech goes on).
    if (front != f.mhwndForeground && !modMain::ContainsNoCase(title, kFocusToolbarTitle) &&
        !modMain::ContainsNoCase(title, kFocusTextReaderTitle) &&
        f.mhwndForeground != f.mhwndLastURLWindow) {
        f.blnSpeakingSelection = false;
        if (!ISTransShowing()) recorded::SetPlayButtonState(program(), false);
    }
    // 3: windows of the program's own thread never become the target.
    if (win::GetWindowThreadProcessId(front).thread != win::GetWindowThreadProcessId(hWnd()).thread)
        f.mhwndForeground = front;
    tmrFocus->Interval(kFocusMs);  // 4

    const win::HWND inner = GetInnerIEWindow(f.mhwndForeground);  // 5
    const std::u16string url =                                    // 6
        Linkscout->Call(DISPID_Linkscout_getUrl, {com::Variant(static_cast<std::int32_t>(inner))})
            .ToString();
    if (!url.empty()) {  // 7
        f.mhwndLastURLWindow = f.mhwndForeground;
        if (url != f.mstrLastFocusURL) {
            m.gstrPDFAskedURL.clear();  // a new visit: its PDF may be offered again
            f.TRW = nullptr;            // its window closes
            if (chkTextRead->Value() == forms::CheckBox::kChecked)
                f.TRW = CreateObject<IDispatch>(CLSID_clsShowForm);
            if (modMain::ValidBrowserURL(program(), inner)) {
                frmMainActCalls::ShowHideBar(program(), true);
                modHook::ShowSpeechCursors(program());
            } else {
                frmMainActCalls::ShowHideBar(program(), false);
                modHook::RestoreCursors(program());
            }
            f.blnSpeakingSelection = false;
            recorded::SetPlayButtonState(program(), false);
            frmMainActCalls::access_StopAll(program());
            f.mstrLastFocusURL = url;
        }
    }

    // 8 and 9: PDF windows bring the toolbar up, with the system's cursors.
    const std::u16string targetTitle = modMain::GetWindowTitle(f.mhwndForeground);
    if (modMain::ContainsNoCase(targetTitle, kFocusPdfTitle) ||
        (!f.PDFInternalName.empty() &&
         targetTitle.find(f.PDFInternalName) != std::u16string::npos)) {
        frmMainActCalls::ShowHideBar(program(), true);
        modHook::RestoreCursors(program());
    }

    if (f.mstrScreenReadText.empty()) return;  // 10
    // 11: a tooltip the toolbar asked to have read, unless a Play speaks or a streaming voice
    // would take too long to start.
    if (m.gblnReadOptions && !f.blnSpeakingSelection) {
        Check(modSpeech::Required(f.m_oSpeech)->Stop());
        const int selected = cmbVoices->ListIndex();
        const std::u16string voice = selected >= 0 ? cmbVoices->List(selected) : u"";
        if (!modMain::ContainsNoCase(voice, u"streaming")) {
            Pause(0.5F);
            SpeakOwnText(f.mstrScreenReadText, false);
        }
    }
    f.mstrScreenReadText.clear();  // 12
}

void frmMainAct::tmrMouse_Timer() {
    // An error ends the tick; the next one runs normally.
    Contained(program(), u"tmrMouse_Timer", [&] {
        auto& f = program().state.frmMainAct;
        if (f.m_blnHotkeyPressed) {  // 1: presses between two ticks toggle once
            ToggleSpeech();
            f.m_blnHotkeyPressed = false;
        }
        // 2: with speech off the caption waits until another replaces it.
        if (!f.mstrMenuItemText.empty() && chkSpeech->Value() == forms::CheckBox::kChecked) {
            SpeakMenuItemText(f.mstrMenuItemText);
            f.mstrMenuItemText.clear();
        }
        for (const auto name : kAboutReadOnlyBoxes)  // 3
            if (forms::Control* box = FindControl(name)) win::HideCaret(box->hWnd());
        if (f.mhwndBringToFront != 0) {  // 4
            modMain::ForceForeground(f.mhwndBringToFront);
            f.mhwndBringToFront = 0;
        }
        // 5: the deferred unload, and a restart once the old copy's mutex is closed. A reading
        // pass under way below this tick (one waiting for the Firefox extension's answer, say)
        // would go on with the main form's controls once the form was gone, and load it again:
        // the unload waits for the next tick after the pass.
        if (!f.blnUnload || program().state.modMain.gblnRetrieving) return;
        f.blnUnload = false;
        recorded::StopAll(program());
        Unload();
        if (f.mblnRestartPending)
            win::ShellExecute(0, u"open", App::Path() + u"\\VLspeak4.exe", u"", App::Path(),
                              win::SW_SHOWNORMAL);
    });
}

}  // namespace vl::app
