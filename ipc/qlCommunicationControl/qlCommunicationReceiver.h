// The receiving end of the settings bus. A process creates one (or more) and registers callback
// objects with it; every broadcast made by any process of the user then reaches each callback
// once, on the thread that created the receiver, while that thread pumps messages. Event 15 is
// also raised on the two connection points. Releasing the receiver ends its watcher thread and
// releases the callbacks still registered.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "interfaces/QLCOMMUNICATIONCONTROLLib.h"
#include "ipc/qlCommunicationControl/ReceiverRelay.h"
#include "ipc/qlCommunicationControl/ReceiverWatcher.h"
#include "ipc/qlCommunicationControl/qlCommunicationCells.h"
#include "platform/com/connection_point.h"
#include "platform/com/global_interface_table.h"

namespace vl::ipc {

class qlCommunicationReceiver
    : public com::Object<
          com::Dual<IqlCommunicationReceiver>, com::Dual<IqlCommunicationReceiverPrivate>,
          com::Dual<IqlCommunicationReceiverPrivate2>, com::ConnectionPointContainer> {
public:
    HRESULT FinalConstruct();
    ~qlCommunicationReceiver() override;

    // Cookies count from 1 and are never reused by one receiver.
    HRESULT AddCallback(IqlCommunicationReceiverCallback* poCallback, LONG* lCookie) override;
    HRESULT RemoveCallback(LONG dwCookie) override;

    // One broadcast each: read the event's cell, call every callback in cookie order. They answer
    // S_OK whatever the callbacks answer.
    HRESULT OnVoiceChangedPrv() override;
    HRESULT OnSpeedChangedPrv() override;
    HRESULT OnSpeechEnabledChangedPrv() override;
    HRESULT OnCustomPointerEnabledChangedPrv() override;
    HRESULT OnColouringEnabledPrv() override;
    HRESULT OnPronunciationsChangedPrv() override;
    HRESULT OnTextReaderEnabledChangedPrv() override;
    HRESULT OnTranslucentTextReaderEnabledChangedPrv() override;
    HRESULT OnFGColorChangedPrv() override;
    HRESULT OnBGColorChangedPrv() override;
    HRESULT OnTextReaderModeChangedPrv() override;
    HRESULT OnContinuousReadingChangedPrv() override;
    HRESULT OnWatchSelectionsChangedPrv() override;
    HRESULT OnIdentifyHyperlinksChangedPrv() override;
    HRESULT OnSpeakingStateChangedPrv() override;
    HRESULT OnSpeechShortcutStateChangedPrv() override;

    // Events 17 to 22 reach the callbacks that have IqlCommunicationReceiverCallback2; the first
    // one that fails ends the fan-out of that broadcast.
    HRESULT OnDictionaryLookupPrv() override;
    HRESULT OnTranslatePrv() override;
    HRESULT OnSaveToMp3Prv() override;
    HRESULT OnSpeakSelectionPrv() override;
    HRESULT OnSpeakingChangedPrv() override;
    HRESULT OnStopSpeechPrv() override;

private:
    using Callback = IqlCommunicationReceiverCallback;
    using Callback2 = IqlCommunicationReceiverCallback2;

    // The callbacks as they are when a fan-out starts, each held: a callback may add or remove
    // callbacks (or release the receiver) without disturbing the fan-out in progress.
    std::vector<com::ComPtr<Callback>> Snapshot() const;
    template <typename Call>
    HRESULT FanOut(Call&& call);
    template <typename Call>
    HRESULT FanOut2(Call&& call);
    HRESULT Boolean(int event, HRESULT (Callback::*member)(VARIANT_BOOL));
    HRESULT Command(HRESULT (Callback::*member)());
    HRESULT Command2(HRESULT (Callback2::*member)());

    std::shared_ptr<qlCommunicationCells> cells_ = std::make_shared<qlCommunicationCells>();
    // The default source first.
    com::ConnectionPoint dispatchEvents_{*this, IID__IqlCommunicationReceiverEvents};
    com::ConnectionPoint vtableEvents_{*this, IID_IqlVTBLCommunicationReceiverEvents};

    // Only the receiver's apartment uses the table in the system's processes; the lock is for a
    // receiver made in the multi-threaded apartment, whose deliveries come on other threads.
    mutable std::mutex callbacksMutex_;
    std::map<LONG, com::ComPtr<Callback>> callbacks_;
    LONG nextCookie_ = 1;

    // Per receiver, so that several receivers in one process do not disturb each other.
    com::ComPtr<IGlobalInterfaceTable> table_;
    com::ComPtr<ReceiverRelay> relay_;
    DWORD privateCookie_ = 0;
    DWORD private2Cookie_ = 0;
    std::unique_ptr<ReceiverWatcher> watcher_;
};

}  // namespace vl::ipc
