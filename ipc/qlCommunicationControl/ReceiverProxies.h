// Typed proxies of the receiver's two private interfaces: how the watcher thread, holding them
// from the Global Interface Table, calls into the receiver's apartment.
#pragma once

#include "interfaces/QLCOMMUNICATIONCONTROLLib.h"
#include "ipc/qlCommunicationControl/BusEvents.h"
#include "platform/com/apartment_proxy.h"

namespace vl::ipc {

// `I` resolves inside the class that uses the macro, so the same text serves both proxies.
#define VL_FORWARD_PRIVATE(number, event, controllerMember, value, privateMember, ...) \
    HRESULT privateMember() override {                                                 \
        return Forward(&I::privateMember);                                             \
    }

class ReceiverPrivateProxy final : public com::ApartmentProxy<IqlCommunicationReceiverPrivate> {
public:
    using ApartmentProxy::ApartmentProxy;
    using I = IqlCommunicationReceiverPrivate;
    VL_BUS_EVENTS_OF_FIRST_INTERFACES(VL_FORWARD_PRIVATE)

private:
    // Every private member takes no argument and returns HRESULT, so one pointer type covers all
    // 16 overrides.
    HRESULT Forward(HRESULT (I::*member)()) {
        return Call([member](I& target) { return (target.*member)(); });
    }
};

class ReceiverPrivate2Proxy final : public com::ApartmentProxy<IqlCommunicationReceiverPrivate2> {
public:
    using ApartmentProxy::ApartmentProxy;
    using I = IqlCommunicationReceiverPrivate2;
    // Events 17 to 22 give six overrides, each calling its namesake on the target.
    VL_BUS_EVENTS_OF_SECOND_INTERFACES(VL_FORWARD_PRIVATE)

private:
    HRESULT Forward(HRESULT (I::*member)()) {
        return Call([member](I& target) { return (target.*member)(); });
    }
};

#undef VL_FORWARD_PRIVATE

// An inline variable is one object however many files include this header. The second proxy is
// registered only if the first registration returned true.
inline const bool kReceiverProxiesRegistered =
    com::RegisterProxy<ReceiverPrivateProxy>() && com::RegisterProxy<ReceiverPrivate2Proxy>();

}  // namespace vl::ipc
