// What the receiver registers in the Global Interface Table in its place: a small object that
// forwards the private members to the receiver while it is attached. The table's references keep
// only the relay alive, so releasing the receiver really ends it (and its watcher); after that the
// relay forwards nothing.
#pragma once

#include <mutex>

#include "interfaces/QLCOMMUNICATIONCONTROLLib.h"
#include "ipc/qlCommunicationControl/BusEvents.h"
#include "platform/com/object.h"

namespace vl::ipc {

class ReceiverRelay final : public com::Object<com::Dual<IqlCommunicationReceiverPrivate>,
                                               com::Dual<IqlCommunicationReceiverPrivate2>> {
public:
    // `first` and `second` are the receiver's own private interfaces (one object).
    ReceiverRelay(IqlCommunicationReceiverPrivate* first, IqlCommunicationReceiverPrivate2* second)
        : first_(first), second_(second) {}

    // From now on every member answers S_OK without forwarding. Waits for a forwarded call in
    // progress on another thread.
    void Detach();

#define VL_DECLARE_RELAY(number, event, controllerMember, value, privateMember, ...) \
    HRESULT privateMember() override;
    VL_BUS_EVENTS(VL_DECLARE_RELAY)
#undef VL_DECLARE_RELAY

private:
    HRESULT Forward(HRESULT (IqlCommunicationReceiverPrivate::*member)());
    HRESULT Forward(HRESULT (IqlCommunicationReceiverPrivate2::*member)());
    template <typename Call>
    HRESULT Deliver(Call&& call);

    // Recursive: a callback may pump messages and so take the next delivery on the same thread.
    std::recursive_mutex mutex_;
    IqlCommunicationReceiverPrivate* first_;
    IqlCommunicationReceiverPrivate2* second_;
};

}  // namespace vl::ipc
