#include "app/shell/FirefoxBridge.h"

#include "app/firefox/FFInterface.h"
#include "app/shell/ComCalls.h"
#include "app/shell/Debug.h"
#include "app/shell/ErrorHandling.h"
#include "app/shell/Program.h"
#include "app/shell/frmMainAct.h"
#include "app/shell/modMain.h"
#include "interfaces/QLSPEECHCONTROLLib.h"

namespace vl::app::modMain {
namespace {

bool BoxTicked(Program& program, forms::Ref<forms::CheckBox> frmMainAct::*box) {
    frmMainAct* form = program.mainForm();
    return form && form->IsLoaded() && (form->*box)->Value() == forms::CheckBox::kChecked;
}

firefox::FirefoxBridgeHost HostOf(Program& program) {
    firefox::FirefoxBridgeHost host;
    host.textReaderTicked = [&program] { return BoxTicked(program, &frmMainAct::chkTextRead); };
    host.selectionsOnly = [&program] { return BoxTicked(program, &frmMainAct::chkSelection); };
    host.highlightWords = [&program] { return program.state.modMain.gblnHighlight; };
    host.stopSpeech = [&program] {
        if (const auto& speech = program.state.frmMainAct.m_oSpeech) speech->Stop();
    };
    host.log = [&program](std::u16string_view line) { Debug::WriteLog(program, line); };
    return host;
}

}  // namespace

void CreateFirefoxBridge(Program& program) {
    auto& state = program.state;
    if (!state.frmMainAct.blnFirefoxInstalled) return;
    vb::OnErrorGoTo(
        [&] {
            com::ComPtr<firefox::FFInterface> reader = firefox::CreateFFInterface(HostOf(program));
            state.frmMainAct.htmlctrlFF = com::ComPtr<IDispatch>(reader.get());
            Check(reader->Init());
            reader->inifile = state.modMain.gstrDataFolder + u"\\html.ini";
            reader->WaitCount = 1;
            frmMainAct* form = program.mainForm();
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
