// The main form's end, which is the program's end: the close box only hides the dialog; an
// unload takes the program apart in its fixed order. Its first part (the Firefox bridge, the
// toolbar, a one-second wait, stopping everything with a broadcast that speech stopped) runs on
// every request; its second part runs once.
//
// A failing step ends the unload's ordinary work, but the steps that give back what the program
// holds for the whole system (the hot key, the hooks, the speech cursors, the tray icon, the
// other forms, the focus hook and the single-instance mutex) run whatever failed before them:
// otherwise a failure would leave them behind after the process. So does the end of the speech
// service: its engines' event route holds the speech manager, and only its Uninitialise breaks
// that cycle, so without it the manager, the plug-in manager and the engines would never go.
#include "app/mainform/frmMainAct.h"
#include "app/options/frmProns.h"
#include "app/shell/ComCalls.h"
#include "app/shell/ErrorHandling.h"
#include "app/shell/Program.h"
#include "app/shell/RecordedSteps.h"
#include "app/shell/modHook.h"
#include "app/shell/modMain.h"
#include "interfaces/VL4TRAYLib.h"
#include "platform/win/clock.h"
#include "platform/win/message_queue.h"
#include "platform/win/window_types.h"

namespace vl::app {

void frmMainAct::Form_QueryUnload(int& cancel, int unloadMode) {
    LogAndGoOn(program(), {}, [&] {
        if (prons_ && prons_->IsLoaded()) prons_->Unload();
        program().UnloadMessageWindows();
        if (unloadMode == forms::kFormControlMenu) {
            // The close box closes the dialog; the program goes on.
            DisarmHover(program().state.modMain);
            cancel = 1;
            Visible(false);
        }
        // Windows ending the logon, the program itself or the task manager: the unload goes
        // on.
    });
}

void frmMainAct::Form_Unload(int& /*cancel*/) {
    UnloadProgram();
    program().MainFormTerminated();
}

// The unload's trap: an ordinary step is skipped once a step has failed; a step that gives
// something back runs whatever failed before. The first failure is logged.
struct frmMainAct::UnloadSteps {
    Program& program;
    bool failed = false;

    void Fail(const vb::ErrorInfo& error) {
        failed = true;
        LogMessage(program, error.description);
    }
    template <class Statement>
    void Step(Statement&& statement) {
        if (!failed) vb::OnErrorGoTo(statement, [&](const vb::ErrorInfo& error) { Fail(error); });
    }
    template <class Statement>
    void Restore(Statement&& statement) {
        vb::OnErrorGoTo(statement, [&](const vb::ErrorInfo& error) {
            if (!failed) Fail(error);
        });
    }
};

void frmMainAct::UnloadProgram() {
    auto& m = program().state.modMain;
    UnloadSteps steps{.program = program()};
    StopForUnload(steps);  // 1-5
    // 6: the second part runs once, even when the first failed.
    if (m.gblnUnloading) return;
    m.gblnUnloading = true;
    QuietForUnload(steps);     // 7-10
    GiveBackForUnload(steps);  // 11-20
}

void frmMainAct::StopForUnload(UnloadSteps& steps) {
    auto& f = program().state.frmMainAct;
    steps.Step([&] {  // 1
        if (!f.htmlctrlFF) return;
        CallByName(f.htmlctrlFF.get(), u"ShutDown");
        win::DoEvents();
        f.htmlctrlFF.reset();
        win::DoEvents();
    });
    steps.Step([&] { f.VLToolbar.reset(); });  // 2
    steps.Step([&] {                           // 3
        for (int wait = 0; wait < 4; ++wait) {
            win::Sleep(win::Millis(250));
            if (wait < 3) win::DoEvents();
        }
    });
    steps.Step([&] {  // 4
        recorded::StopAll(program());
        win::DoEvents();
    });
    steps.Step([&] {  // 5
        unloadController_ =
            CreateObject<IqlCommunicationController>(CLSID_qlCommunicationController);
        Check(unloadController_->QueryInterface(IID_IqlCommunicationController2,
                                                unloadController2_.put_void()));
        win::DoEvents();
        Check(unloadController2_->StopSpeech());
        win::DoEvents();
        Check(unloadController_->put_SpeakingState(VARIANT_FALSE));
        win::DoEvents();
        Check(unloadController_->put_WatchSelections(VARIANT_TRUE));
        win::DoEvents();
    });
}

void frmMainAct::QuietForUnload(UnloadSteps& steps) {
    auto& f = program().state.frmMainAct;
    steps.Step([&] {  // 7
        timerCtrlKey->Enabled(false);
        tmrMouse->Enabled(false);
        tmrWorking->Enabled(false);
    });
    steps.Step([&] { recorded::QuitHoverReader(program()); });  // 8
    steps.Step([&] {                                            // 9
        if (f.m_oCommunicationReciever)
            Check(f.m_oCommunicationReciever->RemoveCallback(f.mlngCallbackCookie));
    });
    steps.Step([&] { Hide(); });  // 10
}

void frmMainAct::GiveBackForUnload(UnloadSteps& steps) {
    auto& m = program().state.modMain;
    auto& f = program().state.frmMainAct;
    steps.Restore([&] { recorded::StopHotkey(program()); });  // 11
    steps.Step([&] {                                          // 12
        f.TRW.reset();
        f.clDict.reset();
        f.mobjUpdatePopup.reset();
        f.mobjPopupsEvents.Disconnect();
        f.mobjPopups.reset();
    });
    steps.Restore([&] { f.hHook = 0; });  // 13: the menu's hook goes with its menu
    steps.Restore([&] { recorded::RemoveMouseHook(program()); });  // 14
    steps.Restore([&] { modHook::RestoreCursors(program()); });
    steps.Restore([&] { recorded::DestroySpeechCursors(program()); });
    steps.Restore([&] { Vl4tray->Call(DISPID_Vl4tray_hide); });  // 15
    steps.Restore([&] { program().UnloadWindows8Notice(); });    // 16
    steps.Restore([&] {
        if (prons_ && prons_->IsLoaded()) prons_->Unload();
    });
    steps.Restore([&] { program().UnloadMessageWindows(); });
    steps.Restore([&] {  // 17
        if (f.m_oSpeech) Check(f.m_oSpeech->Uninitialise());
        f.mobjSpeechEvents.Disconnect();
        f.m_oSpeech.reset();
        f.m_oSpeechMan.reset();
        f.m_oVoices.reset();
        f.oCurrentPronFile.reset();
        f.m_oCommunicationReciever.reset();
    });
    steps.Step([&] { recorded::Pause(program(), 0.5f); });  // 18
    steps.Restore([&] {                                     // 19
        if (m.gblnFirefoxByAccessibility) recorded::RemoveFocusHook(program());
    });
    steps.Restore([&] { modMain::CloseAppMutex(program()); });  // 20
}

}  // namespace vl::app
