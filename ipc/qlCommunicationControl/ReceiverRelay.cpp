#include "ipc/qlCommunicationControl/ReceiverRelay.h"

#include "ipc/qlCommunicationControl/ReceiverWatcher.h"

namespace vl::ipc {

void ReceiverRelay::Detach() {
    std::lock_guard lock(mutex_);
    first_ = nullptr;
    second_ = nullptr;
}

template <typename Call>
HRESULT ReceiverRelay::Deliver(Call&& call) {
    // The scope outlives `hold`: when a callback released the receiver's last client reference,
    // it ends here, still inside the delivery, where its teardown must not wait for the watcher.
    BusDeliveryScope delivery;
    std::unique_lock lock(mutex_);
    if (!first_) return S_OK;
    // The receiver stays alive until the fan-out is over, whatever its callbacks release.
    const com::ComPtr<IqlCommunicationReceiverPrivate> hold(first_);
    const HRESULT hr = call();
    lock.unlock();
    return hr;
}

HRESULT ReceiverRelay::Forward(HRESULT (IqlCommunicationReceiverPrivate::*member)()) {
    return Deliver([&] { return (first_->*member)(); });
}

HRESULT ReceiverRelay::Forward(HRESULT (IqlCommunicationReceiverPrivate2::*member)()) {
    return Deliver([&] { return (second_->*member)(); });
}

using P = IqlCommunicationReceiverPrivate;
using P2 = IqlCommunicationReceiverPrivate2;

HRESULT ReceiverRelay::OnVoiceChangedPrv() {
    return Forward(&P::OnVoiceChangedPrv);
}
HRESULT ReceiverRelay::OnSpeedChangedPrv() {
    return Forward(&P::OnSpeedChangedPrv);
}
HRESULT ReceiverRelay::OnSpeechEnabledChangedPrv() {
    return Forward(&P::OnSpeechEnabledChangedPrv);
}
HRESULT ReceiverRelay::OnCustomPointerEnabledChangedPrv() {
    return Forward(&P::OnCustomPointerEnabledChangedPrv);
}
HRESULT ReceiverRelay::OnColouringEnabledPrv() {
    return Forward(&P::OnColouringEnabledPrv);
}
HRESULT ReceiverRelay::OnPronunciationsChangedPrv() {
    return Forward(&P::OnPronunciationsChangedPrv);
}
HRESULT ReceiverRelay::OnTextReaderEnabledChangedPrv() {
    return Forward(&P::OnTextReaderEnabledChangedPrv);
}
HRESULT ReceiverRelay::OnTranslucentTextReaderEnabledChangedPrv() {
    return Forward(&P::OnTranslucentTextReaderEnabledChangedPrv);
}
HRESULT ReceiverRelay::OnFGColorChangedPrv() {
    return Forward(&P::OnFGColorChangedPrv);
}
HRESULT ReceiverRelay::OnBGColorChangedPrv() {
    return Forward(&P::OnBGColorChangedPrv);
}
HRESULT ReceiverRelay::OnTextReaderModeChangedPrv() {
    return Forward(&P::OnTextReaderModeChangedPrv);
}
HRESULT ReceiverRelay::OnContinuousReadingChangedPrv() {
    return Forward(&P::OnContinuousReadingChangedPrv);
}
HRESULT ReceiverRelay::OnWatchSelectionsChangedPrv() {
    return Forward(&P::OnWatchSelectionsChangedPrv);
}
HRESULT ReceiverRelay::OnIdentifyHyperlinksChangedPrv() {
    return Forward(&P::OnIdentifyHyperlinksChangedPrv);
}
HRESULT ReceiverRelay::OnSpeakingStateChangedPrv() {
    return Forward(&P::OnSpeakingStateChangedPrv);
}
HRESULT ReceiverRelay::OnSpeechShortcutStateChangedPrv() {
    return Forward(&P::OnSpeechShortcutStateChangedPrv);
}

HRESULT ReceiverRelay::OnDictionaryLookupPrv() {
    return Forward(&P2::OnDictionaryLookupPrv);
}
HRESULT ReceiverRelay::OnTranslatePrv() {
    return Forward(&P2::OnTranslatePrv);
}
HRESULT ReceiverRelay::OnSaveToMp3Prv() {
    return Forward(&P2::OnSaveToMp3Prv);
}
HRESULT ReceiverRelay::OnSpeakSelectionPrv() {
    return Forward(&P2::OnSpeakSelectionPrv);
}
HRESULT ReceiverRelay::OnSpeakingChangedPrv() {
    return Forward(&P2::OnSpeakingChangedPrv);
}
HRESULT ReceiverRelay::OnStopSpeechPrv() {
    return Forward(&P2::OnStopSpeechPrv);
}

}  // namespace vl::ipc
