// The form's face towards the settings bus: both callback interfaces, each member handed to the
// form on the thread the receiver calls in (the form's). A run-time error in the form's handler
// becomes the member's failing result, which the bus ignores.
#pragma once

#include "interfaces/QLCOMMUNICATIONCONTROLLib.h"
#include "platform/com/object.h"

namespace vl::commsprobe {

class frmMain;

class ReceiverCallback final : public com::Object<com::Dual<IqlCommunicationReceiverCallback>,
                                                  com::Dual<IqlCommunicationReceiverCallback2>> {
public:
    explicit ReceiverCallback(frmMain& form) : form_(&form) {}
    // The form is unloading: later calls do nothing.
    void Detach() { form_ = nullptr; }

    HRESULT OnVoiceChanged(BSTR bstrNewVoice) override;
    HRESULT OnSpeedChanged(LONG lSpeed) override;
    HRESULT OnSpeechEnabledChanged(VARIANT_BOOL vbEnabled) override;
    HRESULT OnCustomPointerEnabledChanged(VARIANT_BOOL vbEnabled) override;
    HRESULT OnColouringEnabled(VARIANT_BOOL vbEnabled) override;
    HRESULT OnPronunciationsChanged() override;
    HRESULT OnTextReaderEnabledChanged(VARIANT_BOOL vbEnabled) override;
    HRESULT OnTranslucentTextReaderEnabledChanged(VARIANT_BOOL vbEnabled) override;
    HRESULT OnFGColorChanged(OLE_COLOR oFGColor) override;
    HRESULT OnBGColorChanged(OLE_COLOR oBGColor) override;
    HRESULT OnTextReaderModeChanged(qlTextReaderMode eTextReaderMode) override;
    HRESULT OnContinuousReadingChanged(VARIANT_BOOL newVal) override;
    HRESULT OnWatchSelectionsChanged(VARIANT_BOOL newVal) override;
    HRESULT OnIdentifyHyperlinksChanged(VARIANT_BOOL newVal) override;
    HRESULT OnSpeakingStateChanged(VARIANT_BOOL newVal) override;
    HRESULT OnSpeechShortcutStateChanged() override;

    HRESULT OnDictionaryLookup() override;
    HRESULT OnTranslate() override;
    HRESULT OnSaveToMp3() override;
    HRESULT OnSpeakSelection(OLE_HANDLE ohWinHandle) override;
    HRESULT OnSpeakingChanged(VARIANT_BOOL newVal) override;
    HRESULT OnStopSpeech() override;

private:
    // Runs the form's handler; its run-time error as an HRESULT.
    template <typename Handler>
    HRESULT Deliver(Handler handler);

    frmMain* form_;
};

}  // namespace vl::commsprobe
