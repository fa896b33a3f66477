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

#define VL_DEFINE_RELAY(Interface, number, event, controllerMember, value, privateMember, ...) \
    HRESULT ReceiverRelay::privateMember() {                                                   \
        return Forward(&Interface::privateMember);                                             \
    }
#define VL_DEFINE_FIRST(...) VL_DEFINE_RELAY(IqlCommunicationReceiverPrivate, __VA_ARGS__)
#define VL_DEFINE_SECOND(...) VL_DEFINE_RELAY(IqlCommunicationReceiverPrivate2, __VA_ARGS__)
VL_BUS_EVENTS_OF_FIRST_INTERFACES(VL_DEFINE_FIRST)
VL_BUS_EVENTS_OF_SECOND_INTERFACES(VL_DEFINE_SECOND)
#undef VL_DEFINE_FIRST
#undef VL_DEFINE_SECOND
#undef VL_DEFINE_RELAY

}  // namespace vl::ipc
