/*
 * Puts a named checkpoint in front of each real call: a wrapper passes a fixed name to Run on the
 * program's recordedSteps and goes on only if Run returns. An error set for a name therefore
 * leaves the name in the list, the real step undone, and the error with the wrapper's caller.
 * Where a wrapper needs the main form and there is none, the name is still recorded and nothing
 * else happens, so the list shows what was asked for, not what took effect.
 */
#include "app/shell/RecordedSteps.h"

#include "app/mainform/frmMainAct.h"
#include "app/mainform/frmMainActCalls.h"
#include "app/reading/VLConds.h"
#include "app/shell/FirefoxBridge.h"
#include "app/shell/Program.h"
#include "app/shell/modHook.h"
#include "platform/vb/error.h"

namespace vl::app {

// The name is stored before the lookup, so a failing call is listed too. The entry in failing_
// stays: after Fail(u"access.Quit", 91), two calls give two list entries and two errors.
void RecordedSteps::Run(std::u16string_view name) {
    calls_.emplace_back(name);
    if (const auto failing = failing_.find(std::u16string(name)); failing != failing_.end())
        vb::Raise(failing->second);
}

namespace recorded {

void LoadSpeechCursors(Program& p) {
    p.recordedSteps.Run(u"modHook.LoadSpeechCursors");
    modHook::LoadSpeechCursors(p);
}
void CreateFirefoxBridge(Program& p) {
    p.recordedSteps.Run(u"modMain.CreateFirefoxBridge");
    modMain::CreateFirefoxBridge(p);
}
void ResetPdfWakeup(Program& p) {
    p.recordedSteps.Run(u"access.ResetPdfWakeup");
    if (frmMainAct* form = p.mainForm()) {
        form->access().g_fFiredPDFWakeup = false;
        form->access().g_lFiredPDFHwnd = 0;
    }
}
// One name covers all four steps, so an error set for it leaves the delay and the flags untouched
// as well. They are set before Start so that the reader starts with them.
void StartHoverReader(Program& p) {
    p.recordedSteps.Run(u"access.Start");
    if (frmMainAct* form = p.mainForm()) {
        VLConds& access = form->access();
        access.Delay(300);
        access.ReadText = true;
        access.ReadOther = true;
        access.Start();
    }
}
void InstallFocusHook(Program& p) {
    p.recordedSteps.Run(u"modHook.InstallFocusHook");
    modHook::InstallFocusHook(p);
}
void ShowHidePlayButton(Program& p, bool show) {
    // The argument is part of the name, so a test can make showing fail while hiding still works.
    p.recordedSteps.Run(show ? u"frmMainAct.ShowHidePlayButton(True)"
                             : u"frmMainAct.ShowHidePlayButton(False)");
    if (frmMainAct* form = p.mainForm()) form->ShowHidePlayButton(show);
}
void StopAll(Program& p) {
    p.recordedSteps.Run(u"frmMainAct.access_StopAll");
    frmMainActCalls::access_StopAll(p);
}
void QuitHoverReader(Program& p) {
    p.recordedSteps.Run(u"access.Quit");
    if (frmMainAct* form = p.mainForm()) form->access().Quit();
}
void StopHotkey(Program& p) {
    p.recordedSteps.Run(u"HotKey.StopHotkey");
    if (frmMainAct* form = p.mainForm()) form->HotKey->StopHotkey();
}
void RemoveMouseHook(Program& p) {
    p.recordedSteps.Run(u"modMain.RemoveMouseHook");
    modMain::RemoveMouseHook(p);
}
void DestroySpeechCursors(Program& p) {
    p.recordedSteps.Run(u"modHook.DestroySpeechCursors");
    modHook::DestroySpeechCursors(p);
}
// The length is not in the name: pauses of 1 and 5 seconds look alike in the list and fail
// together.
void Pause(Program& p, float seconds) {
    p.recordedSteps.Run(u"frmMainAct.Pause");
    frmMainAct::Pause(seconds);
}
void RemoveFocusHook(Program& p) {
    p.recordedSteps.Run(u"modHook.RemoveFocusHook");
    modHook::RemoveFocusHook(p);
}

void SetPlayButtonState(Program& p, bool stopButton) {
    p.recordedSteps.Run(stopButton ? u"frmMainAct.SetPlayButtonState(True)"
                                   : u"frmMainAct.SetPlayButtonState(False)");
    frmMainActCalls::SetPlayButtonState(p, stopButton);
}
void ShowHideMP3Button(Program& p, bool state) {
    p.recordedSteps.Run(state ? u"frmMainAct.ShowHideMP3Button(True)"
                              : u"frmMainAct.ShowHideMP3Button(False)");
    frmMainActCalls::ShowHideMP3Button(p, state);
}

}  // namespace recorded
}  // namespace vl::app
