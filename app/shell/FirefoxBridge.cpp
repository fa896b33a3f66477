/*
 * Replaces the program's Firefox reader: the earlier one is shut down first, then a new one is
 * built around a set of callbacks, stored in the shared state, connected to the main form, started
 * and only then configured. The callbacks hold the program by reference and look at its state at
 * each call, so the program must outlive the reader's use of them.
 */
#include "app/shell/FirefoxBridge.h"

#include <utility>

#include "app/firefox/FFInterface.h"
#include "app/mainform/frmMainAct.h"
#include "app/shell/ComCalls.h"
#include "app/shell/Debug.h"
#include "app/shell/ErrorHandling.h"
#include "app/shell/Program.h"
#include "app/shell/modMain.h"
#include "interfaces/QLSPEECHCONTROLLib.h"

namespace vl::app::modMain {
namespace {

bool BoxTicked(Program& program, forms::Ref<forms::CheckBox> frmMainAct::*box) {
    frmMainAct* form = program.mainForm();
    // The order matters: the box is reached only through a form that exists and is loaded;
    // otherwise the answer is false.
    return form && form->IsLoaded() && (form->*box)->Value() == forms::CheckBox::kChecked;
}

firefox::FirefoxBridgeHost HostOf(Program& program, int port) {
    firefox::FirefoxBridgeHost host;
    host.listenPort = port;
    host.textReaderTicked = [&program] { return BoxTicked(program, &frmMainAct::chkTextRead); };
    host.selectionsOnly = [&program] { return BoxTicked(program, &frmMainAct::chkSelection); };
    host.highlightWords = [&program] { return program.state.modMain.gblnHighlight; };
    host.stopSpeech = [&program] {
        if (const auto& speech = program.state.frmMainAct.m_oSpeech) speech->Stop();
    };
    host.log = [&program](std::u16string_view line) { Debug::WriteLog(program, line); };
    // As the program's other boundaries report what they contain.
    host.uncontained = [&program](std::u16string_view where, const vb::ErrorInfo& error) {
        LogUncontained(program, where, error);
    };
    return host;
}

// The reader made before, which the hover reader may have let go of while it still listens: it
// holds the port (the new reader could not listen) and its connections.
void ShutDownEarlierReader(Program& program) {
    // The field is emptied before any call is made, so an error during the shutdown leaves no old
    // reader there for the next attempt; the local pointer holds it meanwhile.
    const com::ComPtr<IDispatch> earlier =
        std::exchange(program.state.frmMainAct.mobjFirefoxBridge, nullptr);
    if (!earlier) return;
    const com::Variant bridge = CallByName(earlier.get(), u"SocketMan");
    if (bridge.vt == VT_DISPATCH && bridge.pdispVal) CallByName(earlier.get(), u"ShutDown");
}

}  // namespace

void CreateFirefoxBridge(Program& program, int port) {
    auto& state = program.state;
    if (!state.frmMainAct.blnFirefoxInstalled) return;
    vb::OnErrorGoTo(
        [&] {
            ShutDownEarlierReader(program);
            com::ComPtr<firefox::FFInterface> reader =
                firefox::CreateFFInterface(HostOf(program, port));
            state.frmMainAct.htmlctrlFF = com::ComPtr<IDispatch>(reader.get());
            // Both fields refer to the same reader; this one lets the next call find it after
            // htmlctrlFF has been cleared.
            state.frmMainAct.mobjFirefoxBridge = state.frmMainAct.htmlctrlFF;
            frmMainAct* form = program.mainForm();
            // Connected before Init, so the form already listens when the reader starts.
            if (form) form->ListenToFirefoxReader(state.frmMainAct.htmlctrlFF.get());
            Check(reader->Init());
            reader->inifile = state.modMain.gstrDataFolder + u"\\html.ini";
            reader->WaitCount = 1;
            // By now the reader is started and stored, and the handler undoes neither; error 91 is
            // logged and the colours stay unset.
            if (!form) vb::Raise(91);
            reader->FgColor = ColourToHex(form->cpFore->Value());
            reader->BgColor = ColourToHex(form->cpBack->Value());
            reader->hoverColor = reader->BgColor;
            reader->hoverShade = false;
            reader->hoverShadeImg = false;
            reader->hoverOverHighlight = false;
            reader->CanHighlight = false;
            reader->pullWindowsToFront = true;
        },
        [&](const vb::ErrorInfo& e) {
            if (e.number != 5) LogMessage(program, e.description);
        });
}

}  // namespace vl::app::modMain
