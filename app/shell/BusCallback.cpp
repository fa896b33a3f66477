/*
 * Passes a peer's speech notifications from the settings bus into the program's shared state and
 * its Play button.
 */
#include "app/shell/BusCallback.h"

#include "app/mainform/frmMainActCalls.h"
#include "app/shell/Program.h"
#include "platform/vb/com_member.h"

namespace vl::app {

HRESULT BusCallback::OnSpeakingStateChanged(VARIANT_BOOL newVal) {
    // VARIANT_TRUE is -1, so any nonzero value counts as speaking.
    program_.state.modMain.gblnPeerSpeaking = newVal != VARIANT_FALSE;
    return S_OK;
}

HRESULT BusCallback::OnSpeakingChanged(VARIANT_BOOL newVal) {
    if (newVal != VARIANT_FALSE) return S_OK;
    // The button's failure is the callback's answer to the bus.
    return vb::ComMember(u"VLspeak4.frmMainAct", [&] {
        frmMainActCalls::SetPlayButtonState(program_, false);
        // Cleared last: if the button call raises, the flag stays as it was.
        program_.state.frmMainAct.blnSpeakingSelection = false;
    });
}

}  // namespace vl::app
