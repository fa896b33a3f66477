#include "app/shell/BusCallback.h"

#include "app/shell/Program.h"

namespace vl::app {

HRESULT BusCallback::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT BusCallback::OnSpeakingStateChanged(VARIANT_BOOL newVal) {
    program_.state.modMain.gblnPeerSpeaking = newVal != VARIANT_FALSE;
    return S_OK;
}

}  // namespace vl::app
