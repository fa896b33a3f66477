// Switching speech on and off from the keyboard, the toolbar and Play.
#include <cstdint>
#include <memory>

#include "app/mainform/frmMainAct.h"
#include "app/mainform/frmMainActCalls.h"
#include "app/reading/ActiveReader.h"
#include "app/reading/FirefoxReader.h"
#include "app/shell/ComCalls.h"
#include "app/shell/ErrorHandling.h"
#include "app/shell/Program.h"
#include "app/shell/modHook.h"
#include "platform/desktop/keyboard.h"
#include "platform/vb/error.h"
#include "platform/vb/trap.h"

namespace vl::app {
namespace {

// A page reader's server that has gone away is no fault of the CTRL key: the tick goes on.
template <class Statement>
void SkipDisconnected(Statement&& statement) {
    try {
        statement();
    } catch (...) {
        vb::ErrorInfo info = vb::CurrentErrorInfo();
        if (info.number != RPC_E_DISCONNECTED) throw;
        vb::Err().Set(std::move(info));
    }
}

}  // namespace

void frmMainAct::StopSpeech() {
    frmMainActCalls::access_StopAll(program());
    auto& controller = program().state.frmMainAct.mobjController2;
    if (!controller) vb::Raise(vb::kObjectVariableNotSet);
    Check(controller->StopSpeech());
}

// Every tick asks ISTransShowing, which walks the top-level windows and enables or disables the
// toolbar's hover button. Kept uncached: over 200 top-level windows a whole tick takes about
// 25 microseconds (bench/bench_ctrl_key.cpp, an -Og build on a busy machine), a fraction of a per
// cent of the 10 ms at which the platform ticks a timer designed at 1 ms, while a cache would have
// to follow every window of every program that opens, closes or retitles one, and a stale answer
// would leave the CTRL key or the hover button wrong.
void frmMainAct::timerCtrlKey_Timer() {
    auto& m = program().state.modMain;
    auto& f = program().state.frmMainAct;
    LogAndGoOn(program(), {}, [&] {
        bool translatorShowing = false;
        SkipDisconnected([&] { translatorShowing = ISTransShowing(); });
        if (translatorShowing) return;
        if (chkUseCtl->Value() != forms::CheckBox::kChecked) return;
        // Negative while the key is down; its lowest bit flips with every press, so a key
        // held down reads the same value as the press that was counted.
        const std::int16_t state = desktop::GetKeyState(desktop::VK_CONTROL);
        if (state >= 0 || state == m.glngLastCtrlState) return;
        m.glngLastCtrlState = state;
        f.blnSpeakingSelection = false;
        SkipDisconnected([&] { frmMainActCalls::SetPlayButtonState(program(), false); });
        SkipDisconnected([&] { ToggleSpeech(); });
    });
}

void frmMainAct::ToggleSpeech() {
    auto& m = program().state.modMain;
    auto& f = program().state.frmMainAct;
    LogAndGoOn(program(), {}, [&] {
        f.mobjController =
            CreateObject<IqlCommunicationController>(CLSID_qlCommunicationController);
        std::unique_ptr<ActiveReader> reader;
        if (f.ReadingInFireFox)
            reader = std::make_unique<FirefoxReader>(f.htmlctrlFF);
        else
            reader = std::make_unique<HtmlctrlReader>(f.HtmlctrlIE);
        // A page reader that cannot reset its hover or its highlight keeps them.
        const auto resetHover = [&] { vb::ResumeNext()([&] { reader->resetHover(); }); };
        const auto removeHighlighting = [&] { vb::ResumeNext()([&] { reader->unhighlight(); }); };
        const bool showIcon = chkShowIcon->Value() == forms::CheckBox::kChecked;
        const auto stopSpeech = [&] {
            if (f.m_oSpeech) Check(f.m_oSpeech->Stop());
        };

        if (m.gblnLastPassRead || m.gblnSpeakingOwnText || m.gblnPeerSpeaking) {
            if (m.gblnSpeechEnabled || m.gblnSpeakSelections) {
                if (m.gblnSpeechToggledOff) {
                    m.gblnSpeechToggledOff = false;
                    if (showIcon) modHook::ShowSpeechCursors(program());
                    stopSpeech();
                    m.glngReadState = ReadState::Stopped;
                    resetHover();
                    m.gblnRestartContRead = true;
                    VLConds& hover = access();
                    hover.Delay(300);
                    hover.ReadText = true;
                    hover.ReadOther = true;
                    hover.Start();
                    Check(f.mobjController->put_SpeechEnabled(VARIANT_TRUE));
                } else {
                    m.gblnSpeechToggledOff = true;
                    if (showIcon) modHook::ShowSpeechCursors(program());
                    stopSpeech();
                    f.TRW.reset();
                    m.glngReadState = ReadState::Stopped;
                    removeHighlighting();
                    access().Quit();
                    Check(f.mobjController->put_SpeechEnabled(VARIANT_FALSE));
                }
            } else if (m.gblnSpeechToggledOff) {
                // Speech is off in the options: the key only interrupts, and an "off" left
                // from before is undone at the first press.
                m.gblnSpeechToggledOff = false;
                if (showIcon) modHook::ShowSpeechCursors(program());
                resetHover();
                access().RetrieveWindowText();
            } else {
                stopSpeech();
                if (showIcon) modHook::ShowSpeechCursors(program());
                f.TRW.reset();
                m.glngReadState = ReadState::Stopped;
                resetHover();
                removeHighlighting();
            }
        }
        f.mobjController.reset();
    });
}

void frmMainAct::HotKey_HotkeyPressed() {
    program().state.frmMainAct.m_blnHotkeyPressed = true;
}

}  // namespace vl::app
