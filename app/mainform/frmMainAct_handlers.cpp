// Handlers of the options dialog and of the look-up windows that the rest of the program relies
// on: the voice list, the menu dictionary's shown and closed events and the translator's event.
#include "app/mainform/frmMainAct.h"
#include "app/shell/ComCalls.h"
#include "app/shell/Debug.h"
#include "app/shell/ErrorHandling.h"
#include "app/shell/Program.h"
#include "app/shell/RecordedSteps.h"
#include "platform/com/bstr.h"

namespace vl::app {

void frmMainAct::cmbVoices_Click() {
    auto& state = program().state;
    if (state.frmMainAct.mblnInFormLoad) return;
    vb::OnErrorGoTo(
        [&] {
            recorded::StopAll(program());
            IqlVoiceManager* voices = state.frmMainAct.m_oVoices.get();
            if (!voices) vb::Raise(vb::kObjectRequired);
            const com::Bstr voice(cmbVoices->Text());
            com::ComPtr<IqlVoice> details;
            Check(voices->VoiceDetails(voice.get(), details.put()));
            // A name the voice manager does not know gives no details.
            if (!details) vb::Raise(vb::kObjectVariableNotSet);
            VARIANT_BOOL events = VARIANT_FALSE, mp3 = VARIANT_FALSE;
            LONG id = 0;
            Check(details->get_SupportsEvents(&events));
            state.modMain.gblnVoiceSupportsEvents = events != VARIANT_FALSE;
            Check(details->get_Id(&id));
            state.modMain.glngVoiceID = id;
            Check(details->get_SupportsSavingToMp3(&mp3));
            state.modMain.gblnVoiceSupportsMp3 = mp3 != VARIANT_FALSE;
            Check(voices->put_Voice(voice.get()));
            Check(voices->put_Speed(sldSpeed->Value() * 10));
        },
        [&](const vb::ErrorInfo& error) {
            Debug::WriteLog(program(), DescribeError(u"cmbVoices_Click", error));
        });
}

void frmMainAct::clDict_FormShown(win::HWND window) {
    program().state.modMain.glngDictHwnd = window;
}

void frmMainAct::clDict_OKClicked() {
    auto& state = program().state;
    state.frmMainAct.clDict.reset();
    recorded::StopAll(program());
    state.frmMainAct.TRW.reset();
    state.modMain.glngDictHwnd = 0;
}

void frmMainAct::Trans_Translate(std::u16string_view from, std::u16string_view to,
                                 std::u16string_view word) {
    // The translator never raises this event.
    if (_clsMiscSet* settings = program().state.frmMainAct.clsConfig.get()) {
        Check(settings->put_TranslateFrom(com::Bstr(from).get()));
        Check(settings->put_TranslateTo(com::Bstr(to).get()));
    }
    Translate(word);
}

}  // namespace vl::app
