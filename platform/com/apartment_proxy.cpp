/*
 * Makes the proxy objects through which a thread calls an object of another apartment. MakeProxy
 * queries the target in its own apartment, then uses a generic proxy for IDispatch and IUnknown,
 * or else the factory that RegisterProxyFactory stored under the IID. The proxy keeps the obtained
 * reference in a ProxyLink, which runs calls in that apartment and gives the reference back there.
 */
#include "platform/com/apartment_proxy.h"

#include <map>
#include <mutex>

#include "platform/base/try.h"

namespace vl::com {
namespace {

class DispatchProxy final : public ApartmentProxy<IDispatch> {
public:
    using ApartmentProxy::ApartmentProxy;
};

class UnknownProxy final : public ApartmentProxy<IUnknown> {
public:
    using ApartmentProxy::ApartmentProxy;
};

struct Factories {
    std::mutex mutex;
    std::map<IID, ProxyFactory> byIid;
};
Factories& TheFactories() {
    static auto* factories = new Factories;  // lives as long as the process
    return *factories;
}

}  // namespace

namespace detail {

ProxyLink::~ProxyLink() {
    if (target_) apartment_->Release(target_);
}

// Detach keeps the ComPtr from releasing the target on the calling thread. The link must still be
// empty: an earlier target would be overwritten without a release.
void ProxyLink::Bind(ComPtr<IUnknown> target, ApartmentRef apartment) {
    target_ = target.Detach();
    apartment_ = std::move(apartment);
}

HRESULT ProxyLink::Run(const std::function<HRESULT()>& call) const {
    return apartment_->Run(call);
}

}  // namespace detail

void RegisterProxyFactory(REFIID iid, ProxyFactory factory) {
    auto& f = TheFactories();
    std::lock_guard lock(f.mutex);
    f.byIid[iid] = factory;
}

HRESULT MakeProxy(IUnknown* target, REFIID iid, const ApartmentRef& apartment, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!target || !apartment) return E_INVALIDARG;
    // The target is asked in its own apartment.
    ComPtr<IUnknown> asked;
    bool hasDispatch = false;
    VL_RETURN_IF_FAILED(apartment->Run([&] {
        ComPtr<IDispatch> dispatch;
        hasDispatch = SUCCEEDED(target->QueryInterface(IID_IDispatch, dispatch.put_void()));
        return target->QueryInterface(iid, asked.put_void());
    }));
    if (iid == IID_IDispatch || (iid == IID_IUnknown && hasDispatch)) {
        ComPtr<IUnknown> dispatch;
        // A DispatchProxy casts its target straight to IDispatch, so the pointer obtained for
        // IUnknown cannot serve and the object is asked again.
        if (iid == IID_IUnknown) {
            apartment->Release(asked.Detach());  // references end in the object's apartment
            VL_RETURN_IF_FAILED(apartment->Run(
                [&] { return target->QueryInterface(IID_IDispatch, dispatch.put_void()); }));
        } else {
            dispatch = std::move(asked);
        }
        return CreateInstance<DispatchProxy>(iid, out, std::move(dispatch), apartment);
    }
    if (iid == IID_IUnknown)
        return CreateInstance<UnknownProxy>(iid, out, std::move(asked), apartment);
    ProxyFactory factory = nullptr;
    {
        // The factory is copied out under the lock and called after it, so making a proxy does not
        // hold up registration.
        auto& f = TheFactories();
        std::lock_guard lock(f.mutex);
        if (auto it = f.byIid.find(iid); it != f.byIid.end()) factory = it->second;
    }
    if (!factory) {
        apartment->Release(asked.Detach());
        return E_NOINTERFACE;
    }
    return factory(std::move(asked), apartment, out);
}

}  // namespace vl::com
