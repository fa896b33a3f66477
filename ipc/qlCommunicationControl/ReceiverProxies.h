// Typed proxies of the receiver's two private interfaces: how the watcher thread, holding them
// from the Global Interface Table, calls into the receiver's apartment.
#pragma once

#include "interfaces/QLCOMMUNICATIONCONTROLLib.h"
#include "platform/com/apartment_proxy.h"

namespace vl::ipc {

class ReceiverPrivateProxy final : public com::ApartmentProxy<IqlCommunicationReceiverPrivate> {
public:
    using ApartmentProxy::ApartmentProxy;
    using I = IqlCommunicationReceiverPrivate;
    HRESULT OnVoiceChangedPrv() override { return Forward(&I::OnVoiceChangedPrv); }
    HRESULT OnSpeedChangedPrv() override { return Forward(&I::OnSpeedChangedPrv); }
    HRESULT OnSpeechEnabledChangedPrv() override { return Forward(&I::OnSpeechEnabledChangedPrv); }
    HRESULT OnCustomPointerEnabledChangedPrv() override {
        return Forward(&I::OnCustomPointerEnabledChangedPrv);
    }
    HRESULT OnColouringEnabledPrv() override { return Forward(&I::OnColouringEnabledPrv); }
    HRESULT OnPronunciationsChangedPrv() override {
        return Forward(&I::OnPronunciationsChangedPrv);
    }
    HRESULT OnTextReaderEnabledChangedPrv() override {
        return Forward(&I::OnTextReaderEnabledChangedPrv);
    }
    HRESULT OnTranslucentTextReaderEnabledChangedPrv() override {
        return Forward(&I::OnTranslucentTextReaderEnabledChangedPrv);
    }
    HRESULT OnFGColorChangedPrv() override { return Forward(&I::OnFGColorChangedPrv); }
    HRESULT OnBGColorChangedPrv() override { return Forward(&I::OnBGColorChangedPrv); }
    HRESULT OnTextReaderModeChangedPrv() override {
        return Forward(&I::OnTextReaderModeChangedPrv);
    }
    HRESULT OnContinuousReadingChangedPrv() override {
        return Forward(&I::OnContinuousReadingChangedPrv);
    }
    HRESULT OnWatchSelectionsChangedPrv() override {
        return Forward(&I::OnWatchSelectionsChangedPrv);
    }
    HRESULT OnIdentifyHyperlinksChangedPrv() override {
        return Forward(&I::OnIdentifyHyperlinksChangedPrv);
    }
    HRESULT OnSpeakingStateChangedPrv() override { return Forward(&I::OnSpeakingStateChangedPrv); }
    HRESULT OnSpeechShortcutStateChangedPrv() override {
        return Forward(&I::OnSpeechShortcutStateChangedPrv);
    }

private:
    HRESULT Forward(HRESULT (I::*member)()) {
        return Call([member](I& target) { return (target.*member)(); });
    }
};

class ReceiverPrivate2Proxy final : public com::ApartmentProxy<IqlCommunicationReceiverPrivate2> {
public:
    using ApartmentProxy::ApartmentProxy;
    using I = IqlCommunicationReceiverPrivate2;
    HRESULT OnDictionaryLookupPrv() override { return Forward(&I::OnDictionaryLookupPrv); }
    HRESULT OnTranslatePrv() override { return Forward(&I::OnTranslatePrv); }
    HRESULT OnSaveToMp3Prv() override { return Forward(&I::OnSaveToMp3Prv); }
    HRESULT OnSpeakSelectionPrv() override { return Forward(&I::OnSpeakSelectionPrv); }
    HRESULT OnSpeakingChangedPrv() override { return Forward(&I::OnSpeakingChangedPrv); }
    HRESULT OnStopSpeechPrv() override { return Forward(&I::OnStopSpeechPrv); }

private:
    HRESULT Forward(HRESULT (I::*member)()) {
        return Call([member](I& target) { return (target.*member)(); });
    }
};

inline const bool kReceiverProxiesRegistered =
    com::RegisterProxy<ReceiverPrivateProxy>() && com::RegisterProxy<ReceiverPrivate2Proxy>();

}  // namespace vl::ipc
