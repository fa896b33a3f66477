// The main form as the settings bus's callback: the object the load hands to AddCallback. Of the
// settings and commands the bus carries, only a peer's speaking state and its end of speaking
// concern the program; the other callbacks take their values and do nothing. The program's own
// broadcasts come back here too, usually while its controller pumps messages.
#pragma once

#include "interfaces/QLCOMMUNICATIONCONTROLLib.h"
#include "platform/com/dispatch_table.h"
#include "platform/com/object.h"

namespace vl::app {

class Program;

class BusCallback final : public com::Object<com::Dual<IqlCommunicationReceiverCallback>,
                                             com::Dual<IqlCommunicationReceiverCallback2>> {
public:
    explicit BusCallback(Program& program) : program_(program) {}
    HRESULT OnVoiceChanged(BSTR) override { return S_OK; }
    HRESULT OnSpeedChanged(LONG) override { return S_OK; }
    HRESULT OnSpeechEnabledChanged(VARIANT_BOOL) override { return S_OK; }
    HRESULT OnCustomPointerEnabledChanged(VARIANT_BOOL) override { return S_OK; }
    HRESULT OnColouringEnabled(VARIANT_BOOL) override { return S_OK; }
    HRESULT OnPronunciationsChanged() override { return S_OK; }
    HRESULT OnTextReaderEnabledChanged(VARIANT_BOOL) override { return S_OK; }
    HRESULT OnTranslucentTextReaderEnabledChanged(VARIANT_BOOL) override { return S_OK; }
    HRESULT OnFGColorChanged(OLE_COLOR) override { return S_OK; }
    HRESULT OnBGColorChanged(OLE_COLOR) override { return S_OK; }
    HRESULT OnTextReaderModeChanged(qlTextReaderMode) override { return S_OK; }
    HRESULT OnContinuousReadingChanged(VARIANT_BOOL) override { return S_OK; }
    HRESULT OnWatchSelectionsChanged(VARIANT_BOOL) override { return S_OK; }
    HRESULT OnIdentifyHyperlinksChanged(VARIANT_BOOL) override { return S_OK; }
    HRESULT OnSpeakingStateChanged(VARIANT_BOOL newVal) override;
    HRESULT OnSpeechShortcutStateChanged() override { return S_OK; }

    HRESULT OnDictionaryLookup() override { return S_OK; }
    HRESULT OnTranslate() override { return S_OK; }
    HRESULT OnSaveToMp3() override { return S_OK; }
    HRESULT OnSpeakSelection(OLE_HANDLE) override { return S_OK; }
    // False: a peer's Play request has ended, and the Play button shows "play" again.
    HRESULT OnSpeakingChanged(VARIANT_BOOL newVal) override;
    HRESULT OnStopSpeech() override { return S_OK; }

private:
    Program& program_;
};

}  // namespace vl::app
