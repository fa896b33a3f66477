// The main form as the settings bus's callback: the object the load hands to AddCallback. Of the
// settings the peers broadcast, only their speaking state concerns the program; the other
// callbacks take their values and do nothing.
#pragma once

#include "interfaces/QLCOMMUNICATIONCONTROLLib.h"
#include "platform/com/object.h"

namespace vl::app {

class Program;

class BusCallback final : public com::Object<IqlCommunicationReceiverCallback> {
public:
    explicit BusCallback(Program& program) : program_(program) {}
    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return S_OK;
    }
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

private:
    Program& program_;
};

}  // namespace vl::app
