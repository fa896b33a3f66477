/*
 * Passes each call the settings bus makes on the two callback interfaces to the form method of the
 * same name. Every interface member wraps its form call in a lambda and hands it to one shared
 * helper, which checks that the form is still attached and turns exceptions into HRESULTs. Values
 * go through as they arrive, except the voice string, which reaches the form as a string view.
 * After Detach the members still answer, but no form is called.
 */
#include "tools/CommsProbe/ReceiverCallback.h"

#include "platform/com/bstr.h"
#include "platform/vb/error.h"
#include "tools/CommsProbe/frmMain.h"

namespace vl::commsprobe {

// The template is defined in this source file, which is enough because its callers are all here
// too; a caller in another file could not instantiate it.
template <typename Handler>
HRESULT ReceiverCallback::Deliver(Handler handler) {
    // A call that arrives after Detach counts as success, so a closing form does not look like a
    // failing one to the bus.
    if (!form_) return S_OK;
    try {
        handler(*form_);
        return S_OK;
    } catch (const vb::RuntimeError& e) {
        // No C++ exception may cross a COM method boundary. A run-time error keeps its own number
        // as an HRESULT; anything else thrown becomes plain E_FAIL.
        return vb::HResultOf(e.number());
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT ReceiverCallback::OnVoiceChanged(BSTR v) {
    // Capturing by reference is sound here because the handler has finished before the member
    // returns. The BSTR belongs to the caller, so the form must copy any text it wants to keep.
    return Deliver([&](frmMain& f) { f.OnVoiceChanged(com::View(v)); });
}
HRESULT ReceiverCallback::OnSpeedChanged(LONG v) {
    return Deliver([&](frmMain& f) { f.OnSpeedChanged(v); });
}
HRESULT ReceiverCallback::OnSpeechEnabledChanged(VARIANT_BOOL v) {
    return Deliver([&](frmMain& f) { f.OnSpeechEnabledChanged(v); });
}
HRESULT ReceiverCallback::OnCustomPointerEnabledChanged(VARIANT_BOOL v) {
    return Deliver([&](frmMain& f) { f.OnCustomPointerEnabledChanged(v); });
}
HRESULT ReceiverCallback::OnColouringEnabled(VARIANT_BOOL v) {
    return Deliver([&](frmMain& f) { f.OnColouringEnabled(v); });
}
HRESULT ReceiverCallback::OnPronunciationsChanged() {
    return Deliver([&](frmMain& f) { f.OnPronunciationsChanged(); });
}
HRESULT ReceiverCallback::OnTextReaderEnabledChanged(VARIANT_BOOL v) {
    return Deliver([&](frmMain& f) { f.OnTextReaderEnabledChanged(v); });
}
HRESULT ReceiverCallback::OnTranslucentTextReaderEnabledChanged(VARIANT_BOOL v) {
    return Deliver([&](frmMain& f) { f.OnTranslucentTextReaderEnabledChanged(v); });
}
HRESULT ReceiverCallback::OnFGColorChanged(OLE_COLOR v) {
    return Deliver([&](frmMain& f) { f.OnFGColorChanged(v); });
}
HRESULT ReceiverCallback::OnBGColorChanged(OLE_COLOR v) {
    return Deliver([&](frmMain& f) { f.OnBGColorChanged(v); });
}
HRESULT ReceiverCallback::OnTextReaderModeChanged(qlTextReaderMode v) {
    return Deliver([&](frmMain& f) { f.OnTextReaderModeChanged(v); });
}
HRESULT ReceiverCallback::OnContinuousReadingChanged(VARIANT_BOOL v) {
    return Deliver([&](frmMain& f) { f.OnContinuousReadingChanged(v); });
}
HRESULT ReceiverCallback::OnWatchSelectionsChanged(VARIANT_BOOL v) {
    return Deliver([&](frmMain& f) { f.OnWatchSelectionsChanged(v); });
}
HRESULT ReceiverCallback::OnIdentifyHyperlinksChanged(VARIANT_BOOL v) {
    return Deliver([&](frmMain& f) { f.OnIdentifyHyperlinksChanged(v); });
}
HRESULT ReceiverCallback::OnSpeakingStateChanged(VARIANT_BOOL v) {
    return Deliver([&](frmMain& f) { f.OnSpeakingStateChanged(v); });
}
HRESULT ReceiverCallback::OnSpeechShortcutStateChanged() {
    return Deliver([&](frmMain& f) { f.OnSpeechShortcutStateChanged(); });
}
HRESULT ReceiverCallback::OnDictionaryLookup() {
    return Deliver([&](frmMain& f) { f.OnDictionaryLookup(); });
}
HRESULT ReceiverCallback::OnTranslate() {
    return Deliver([&](frmMain& f) { f.OnTranslate(); });
}
HRESULT ReceiverCallback::OnSaveToMp3() {
    return Deliver([&](frmMain& f) { f.OnSaveToMp3(); });
}
HRESULT ReceiverCallback::OnSpeakSelection(OLE_HANDLE v) {
    return Deliver([&](frmMain& f) { f.OnSpeakSelection(v); });
}
HRESULT ReceiverCallback::OnSpeakingChanged(VARIANT_BOOL v) {
    return Deliver([&](frmMain& f) { f.OnSpeakingChanged(v); });
}
HRESULT ReceiverCallback::OnStopSpeech() {
    return Deliver([&](frmMain& f) { f.OnStopSpeech(); });
}

}  // namespace vl::commsprobe
