#include "ipc/qlCommunicationControl/qlCommunicationReceiver.h"

#include "platform/com/bstr.h"
#include "platform/com/variant.h"

namespace vl::ipc {

HRESULT qlCommunicationReceiver::FinalConstruct() {
    if (!cells_->OpenCells()) return E_FAIL;
    if (const HRESULT hr =
            com::CreateGlobalInterfaceTable(IID_IGlobalInterfaceTable, table_.put_void());
        FAILED(hr))
        return hr;
    relay_ = com::Make<ReceiverRelay>(this, this);
    if (!relay_) return E_OUTOFMEMORY;
    IUnknown* relay = relay_->Identity();
    if (const HRESULT hr = table_->RegisterInterfaceInGlobal(
            relay, IID_IqlCommunicationReceiverPrivate, &privateCookie_);
        FAILED(hr))
        return hr;
    if (const HRESULT hr = table_->RegisterInterfaceInGlobal(
            relay, IID_IqlCommunicationReceiverPrivate2, &private2Cookie_);
        FAILED(hr))
        return hr;
    watcher_ = std::make_unique<ReceiverWatcher>(cells_, table_, privateCookie_, private2Cookie_);
    nextCookie_ = 1;
    return S_OK;
}

qlCommunicationReceiver::~qlCommunicationReceiver() {
    // Nothing reaches this object from now on, then the watcher ends.
    if (relay_) relay_->Detach();
    watcher_.reset();
    if (table_) {
        if (privateCookie_) table_->RevokeInterfaceFromGlobal(privateCookie_);
        if (private2Cookie_) table_->RevokeInterfaceFromGlobal(private2Cookie_);
        table_.reset();
    }
    relay_.reset();
    // Callbacks that the client did not remove stay counted by the client counter, as they are
    // for a process that ends without removing them; delivery never depends on that count.
    std::map<LONG, com::ComPtr<Callback>> released;
    {
        std::lock_guard lock(callbacksMutex_);
        released.swap(callbacks_);
    }
}

HRESULT qlCommunicationReceiver::AddCallback(IqlCommunicationReceiverCallback* poCallback,
                                             LONG* lCookie) {
    if (!lCookie) return E_INVALIDARG;
    {
        std::lock_guard lock(callbacksMutex_);
        *lCookie = nextCookie_++;
        callbacks_.emplace(*lCookie, poCallback);
    }
    cells_->CountCallback(+1);
    return S_OK;
}

HRESULT qlCommunicationReceiver::RemoveCallback(LONG dwCookie) {
    com::ComPtr<Callback> removed;
    {
        std::lock_guard lock(callbacksMutex_);
        const auto it = callbacks_.find(dwCookie);
        if (it == callbacks_.end()) return E_FAIL;
        removed = std::move(it->second);
        callbacks_.erase(it);
    }
    cells_->CountCallback(-1);
    return S_OK;
}

std::vector<com::ComPtr<IqlCommunicationReceiverCallback>> qlCommunicationReceiver::Snapshot()
    const {
    std::lock_guard lock(callbacksMutex_);
    std::vector<com::ComPtr<Callback>> held;
    held.reserve(callbacks_.size());
    for (const auto& [cookie, callback] : callbacks_)
        held.push_back(callback);
    return held;
}

template <typename Call>
HRESULT qlCommunicationReceiver::FanOut(Call&& call) {
    for (const auto& callback : Snapshot())
        if (callback) call(*callback);
    return S_OK;
}

template <typename Call>
HRESULT qlCommunicationReceiver::FanOut2(Call&& call) {
    for (const auto& callback : Snapshot()) {
        com::ComPtr<Callback2> second;
        if (!callback || FAILED(callback.As(second))) continue;
        if (FAILED(call(*second))) break;
    }
    return S_OK;
}

HRESULT qlCommunicationReceiver::Boolean(int event, HRESULT (Callback::*member)(VARIANT_BOOL)) {
    const VARIANT_BOOL value = cells_->ReadBoolean(event);
    return FanOut([&](Callback& c) { return (c.*member)(value); });
}

HRESULT qlCommunicationReceiver::Command(HRESULT (Callback::*member)()) {
    return FanOut([&](Callback& c) { return (c.*member)(); });
}

HRESULT qlCommunicationReceiver::Command2(HRESULT (Callback2::*member)()) {
    return FanOut2([&](Callback2& c) { return (c.*member)(); });
}

HRESULT qlCommunicationReceiver::OnVoiceChangedPrv() {
    const com::Bstr voice(cells_->ReadVoice());
    return FanOut([&](Callback& c) { return c.OnVoiceChanged(voice.get()); });
}

HRESULT qlCommunicationReceiver::OnSpeedChangedPrv() {
    const LONG speed = cells_->ReadLong(kSpeedEvent);
    return FanOut([&](Callback& c) { return c.OnSpeedChanged(speed); });
}

HRESULT qlCommunicationReceiver::OnSpeechEnabledChangedPrv() {
    return Boolean(kSpeechEnabledEvent, &Callback::OnSpeechEnabledChanged);
}

HRESULT qlCommunicationReceiver::OnCustomPointerEnabledChangedPrv() {
    return Boolean(kCustomPointersEnabledEvent, &Callback::OnCustomPointerEnabledChanged);
}

HRESULT qlCommunicationReceiver::OnColouringEnabledPrv() {
    return Boolean(kColouringEnabledEvent, &Callback::OnColouringEnabled);
}

HRESULT qlCommunicationReceiver::OnPronunciationsChangedPrv() {
    return Command(&Callback::OnPronunciationsChanged);
}

HRESULT qlCommunicationReceiver::OnTextReaderEnabledChangedPrv() {
    return Boolean(kTextReaderEnabledEvent, &Callback::OnTextReaderEnabledChanged);
}

HRESULT qlCommunicationReceiver::OnTranslucentTextReaderEnabledChangedPrv() {
    return Boolean(kTranslucentTextReaderEnabledEvent,
                   &Callback::OnTranslucentTextReaderEnabledChanged);
}

HRESULT qlCommunicationReceiver::OnFGColorChangedPrv() {
    const auto colour = OLE_COLOR(cells_->ReadLong(kFGColourEvent));
    return FanOut([&](Callback& c) { return c.OnFGColorChanged(colour); });
}

HRESULT qlCommunicationReceiver::OnBGColorChangedPrv() {
    const auto colour = OLE_COLOR(cells_->ReadLong(kBGColourEvent));
    return FanOut([&](Callback& c) { return c.OnBGColorChanged(colour); });
}

HRESULT qlCommunicationReceiver::OnTextReaderModeChangedPrv() {
    const auto mode = qlTextReaderMode(cells_->ReadLong(kTextReaderModeEvent));
    return FanOut([&](Callback& c) { return c.OnTextReaderModeChanged(mode); });
}

HRESULT qlCommunicationReceiver::OnContinuousReadingChangedPrv() {
    return Boolean(kContinuousReadingEvent, &Callback::OnContinuousReadingChanged);
}

HRESULT qlCommunicationReceiver::OnWatchSelectionsChangedPrv() {
    return Boolean(kWatchSelectionsEvent, &Callback::OnWatchSelectionsChanged);
}

HRESULT qlCommunicationReceiver::OnIdentifyHyperlinksChangedPrv() {
    return Boolean(kIdentifyHyperlinksEvent, &Callback::OnIdentifyHyperlinksChanged);
}

HRESULT qlCommunicationReceiver::OnSpeakingStateChangedPrv() {
    const VARIANT_BOOL speaking = cells_->ReadBoolean(kSpeakingStateEvent);
    FanOut([&](Callback& c) { return c.OnSpeakingStateChanged(speaking); });
    // Then the connection points: dispatch sinks by DISPID, then vtable sinks.
    dispatchEvents_.FireDispatch(DISPID_IqlCommunicationReceiverEvents_OnSpeakingStateChanged,
                                 {com::Variant::Bool(speaking)});
    vtableEvents_.ForEach<IqlVTBLCommunicationReceiverEvents>(
        [&](IqlVTBLCommunicationReceiverEvents& sink) { sink.OnSpeakingStateChanged(speaking); });
    return S_OK;
}

HRESULT qlCommunicationReceiver::OnSpeechShortcutStateChangedPrv() {
    return Command(&Callback::OnSpeechShortcutStateChanged);
}

HRESULT qlCommunicationReceiver::OnDictionaryLookupPrv() {
    return Command2(&Callback2::OnDictionaryLookup);
}

HRESULT qlCommunicationReceiver::OnTranslatePrv() {
    return Command2(&Callback2::OnTranslate);
}
HRESULT qlCommunicationReceiver::OnSaveToMp3Prv() {
    return Command2(&Callback2::OnSaveToMp3);
}

HRESULT qlCommunicationReceiver::OnSpeakSelectionPrv() {
    const auto window = OLE_HANDLE(cells_->ReadLong(kSpeakSelectionEvent));
    return FanOut2([&](Callback2& c) { return c.OnSpeakSelection(window); });
}

HRESULT qlCommunicationReceiver::OnSpeakingChangedPrv() {
    const VARIANT_BOOL speaking = cells_->ReadBoolean(kSpeakingEvent);
    return FanOut2([&](Callback2& c) { return c.OnSpeakingChanged(speaking); });
}

HRESULT qlCommunicationReceiver::OnStopSpeechPrv() {
    return Command2(&Callback2::OnStopSpeech);
}

}  // namespace vl::ipc
