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
#include "ipc/qlCommunicationControl/BusEvents.h"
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

    // One broadcast each (BusEvents.h): read the event's cell and call every callback in cookie
    // order; they answer S_OK whatever the callbacks answer. Events 17 to 22 reach the callbacks
    // that have IqlCommunicationReceiverCallback2, and the first one that fails ends the fan-out
    // of that broadcast. Event 15 is then raised on the two connection points.
#define VL_DECLARE_DELIVERY(number, event, controllerMember, value, privateMember, ...) \
    HRESULT privateMember() override;
    VL_BUS_EVENTS(VL_DECLARE_DELIVERY)
#undef VL_DECLARE_DELIVERY

private:
    using Callback = IqlCommunicationReceiverCallback;
    using Callback2 = IqlCommunicationReceiverCallback2;

    // The callbacks as they are when a fan-out starts, each held: a callback may add or remove
    // callbacks (or release the receiver) without disturbing the fan-out in progress.
    std::vector<com::ComPtr<Callback>> Snapshot() const;
    // Calls every callback that has `Target` (Callback or Callback2).
    template <typename Target, typename Call>
    void FanOut(Call&& call);
    // Delivers one broadcast of `event` to `member` of every callback, with the cell's value
    // read as the member takes it.
    template <typename Target>
    HRESULT Deliver(int event, HRESULT (Target::*member)());
    template <typename Target, typename Value>
    HRESULT Deliver(int event, HRESULT (Target::*member)(Value));
    template <typename Value>
    Value ReadCell(int event) const;
    void RaiseSpeakingStateChanged(VARIANT_BOOL speaking);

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
