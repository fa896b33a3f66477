// Proxies: how a thread calls an object of another apartment (a pointer taken from the Global
// Interface Table on a thread that is not the owner STA's). Each call runs in the owner's
// apartment (apartment.h): posted to its thread, run when it pumps, the caller waiting.
//
// Which interfaces get a proxy:
//   - IDispatch, for every object that answers it: a generic proxy whose GetIDsOfNames and
//     Invoke run in the owner's apartment, so any dual interface can be called across apartments
//     by DISPID;
//   - IUnknown: that same proxy (or one answering IUnknown only, for an object without IDispatch);
//   - any other interface whose typed proxy is registered: an ApartmentProxy<I> with one line per
//     member, registered once with RegisterProxy<P>() (its header can do it with an inline
//     variable), e.g.
//
//         class IqlSpeechManagerPrivateProxy final : public ApartmentProxy<IqlSpeechManagerPrivate>
//         { public:
//             using ApartmentProxy::ApartmentProxy;
//             HRESULT OnSpeechEvent(LONG word, LONG session) override {
//                 return Call([=](IqlSpeechManagerPrivate& t) { return t.OnSpeechEvent(word,
//                 session); });
//             }
//         };
//
// Other interfaces have no proxy: asking for them across apartments gives E_NOINTERFACE. A proxy
// answers IUnknown, its interface and (for a dispatch-based one) IDispatch. Arguments pass as
// they are: interface pointers handed through a proxy are not proxied in turn.
#pragma once

#include <type_traits>
#include <utility>

#include "platform/com/apartment.h"
#include "platform/com/object.h"

namespace vl::com {

namespace detail {

// What every proxy holds: the target (answering the proxied interface) and its apartment.
class ProxyLink {
public:
    ProxyLink() = default;
    ~ProxyLink();  // the target is released in its apartment
    ProxyLink(const ProxyLink&) = delete;
    ProxyLink& operator=(const ProxyLink&) = delete;
    void Bind(ComPtr<IUnknown> target, ApartmentRef apartment);
    IUnknown* target() const { return target_; }
    HRESULT Run(const std::function<HRESULT()>& call) const;

private:
    IUnknown* target_ = nullptr;
    ApartmentRef apartment_;
};

template <typename I, bool = std::is_base_of_v<IDispatch, I>>
class ProxyBase : public I {
public:
    using Interface = I;

protected:
    ProxyLink link_;
};

// A dispatch-based interface: IDispatch's members run in the target's apartment too.
template <typename I>
class ProxyBase<I, true> : public I {
public:
    using Interface = I;
    HRESULT GetTypeInfoCount(UINT* count) override {
        return link_.Run([&] { return Target().GetTypeInfoCount(count); });
    }
    HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override {
        return link_.Run([&] { return Target().GetTypeInfo(index, lcid, info); });
    }
    HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid,
                          DISPID* ids) override {
        return link_.Run([&] { return Target().GetIDsOfNames(iid, names, count, lcid, ids); });
    }
    HRESULT Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                   VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) override {
        return link_.Run([&] {
            return Target().Invoke(id, iid, lcid, flags, params, result, excepInfo, argErr);
        });
    }

protected:
    IDispatch& Target() const { return *static_cast<I*>(link_.target()); }
    ProxyLink link_;
};

}  // namespace detail

// The base of a typed proxy for interface I; `target` answers I.
template <typename I>
class ApartmentProxy : public Object<detail::ProxyBase<I>> {
public:
    ApartmentProxy(ComPtr<IUnknown> target, ApartmentRef apartment) {
        this->link_.Bind(std::move(target), std::move(apartment));
    }

protected:
    // Runs `call(I&)` on the target in its apartment and answers its HRESULT (or
    // RPC_E_DISCONNECTED when the apartment has ended).
    template <typename F>
    HRESULT Call(F&& call) {
        I& target = *static_cast<I*>(this->link_.target());
        return this->link_.Run([&] { return call(target); });
    }
};

// Makes a proxy of `target` (an object of `apartment`) for interface `iid`.
HRESULT MakeProxy(IUnknown* target, REFIID iid, const ApartmentRef& apartment, void** out);

using ProxyFactory = HRESULT (*)(ComPtr<IUnknown> target, ApartmentRef apartment, void** out);
void RegisterProxyFactory(REFIID iid, ProxyFactory factory);

// Registers the typed proxy P (an ApartmentProxy<I>) for I; answers true, so a header can write
// `inline const bool kRegistered = vl::com::RegisterProxy<P>();`.
template <typename P>
bool RegisterProxy() {
    using I = typename P::Interface;
    RegisterProxyFactory(
        IidOf<I>(), [](ComPtr<IUnknown> target, ApartmentRef apartment, void** out) {
            return CreateInstance<P>(IidOf<I>(), out, std::move(target), std::move(apartment));
        });
    return true;
}

}  // namespace vl::com
