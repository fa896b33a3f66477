// The settings broadcast of the options dialog: every value the add-ons of the family follow,
// one at a time, through a new settings-bus controller. OK and SendSettingsToPDF share it.
#include "app/mainform/frmMainAct.h"
#include "app/shell/ComCalls.h"
#include "app/shell/Program.h"
#include "platform/com/bstr.h"
#include "platform/win/message_queue.h"

namespace vl::app {
namespace {

VARIANT_BOOL BusBool(bool on) {
    return on ? VARIANT_TRUE : VARIANT_FALSE;
}

}  // namespace

void frmMainAct::BroadcastSettings(std::u16string_view voice) {
    auto& state = program().state;
    auto controller = CreateObject<IqlCommunicationController>(CLSID_qlCommunicationController);
    state.frmMainAct.mobjController = controller;
    com::ComPtr<IqlCommunicationController2> second;
    Check(controller->QueryInterface(IID_IqlCommunicationController2, second.put_void()));
    state.frmMainAct.mobjController2 = second;

    // Each value is pumped through before the next, so receivers see them one at a time.
    const auto send = [](HRESULT hr) {
        Check(hr);
        win::DoEvents();
    };
    IqlCommunicationController* c = controller.get();
    const int readerMode = cmbReaderWin->ListIndex();
    send(c->put_BGColour(static_cast<OLE_COLOR>(cpBack->Value())));
    send(c->put_ColouringEnabled(BusBool(state.modMain.gblnHighlight)));
    send(c->put_ContinuousReading(BusBool(state.modMain.gblnContRead)));
    send(c->put_CustomPointersEnabled(BusBool(IsOn(*chkShowIcon))));
    send(c->put_FGColour(static_cast<OLE_COLOR>(cpFore->Value())));
    send(c->put_IdentifyHyperlinks(BusBool(state.modMain.gblnIdentifyLinks)));
    send(c->PronunciationsChanged());
    send(c->put_SpeechEnabled(BusBool(IsOn(*chkSpeech))));
    send(c->put_Speed(sldSpeed->Value() * 10));
    send(c->put_TextReaderEnabled(BusBool(IsOn(*chkTextRead))));
    send(c->put_TextReaderMode(readerMode == 0   ? trmTicker
                               : readerMode == 1 ? trmWord
                                                 : trmFloating));
    send(c->put_Voice(com::Bstr(voice).get()));
    send(c->put_WatchSelections(BusBool(state.modMain.gblnSpeakSelections)));
    // The second view keeps the controller for the reading code's next command.
    state.frmMainAct.mobjController.reset();
}

void frmMainAct::SendSettingsToPDF() {
    auto& state = program().state;
    if (state.frmMainAct.MP3Voice.empty() && state.frmMainAct.clsConfig) {
        com::Bstr voice;
        Check(state.frmMainAct.clsConfig->get_VoiceID(voice.put()));
        state.frmMainAct.MP3Voice = std::u16string(voice.view());
    }
    BroadcastSettings(state.frmMainAct.MP3Voice);
}

}  // namespace vl::app
