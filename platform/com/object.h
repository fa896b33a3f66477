// The class helper: a template base that implements reference counting and answers
// QueryInterface for exactly the interfaces a class lists, in the order listed.
//
//     class qlWord : public vl::com::Object<vl::com::Dual<IqlWord>,
//                                           vl::com::SupportErrorInfoFor<IqlWord>> { ... };
//
// Each entry is an interface, or a helper base that implements one (`Dual<I>`,
// `SupportErrorInfoFor<...>`, `ConnectionPointContainer`: they name it as `Interface`). The object
// answers IUnknown (always the same pointer), each entry's own IID, and IDispatch through the
// first entry whose interface is dispatch-based. Nothing else: not the IIDs of base interfaces
// (list them when the class defines them), and not IDispatch when no entry is dispatch-based.
// `AlsoAnswers<Entry, iids...>` adds earlier identities that the same interface answers.
//
// Objects start with no reference: create them with Make<T>() or CreateInstance<T>(), which
// take the first reference and run an optional `HRESULT FinalConstruct()`.
#pragma once

#include <array>
#include <atomic>
#include <limits>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/base/check.h"
#include "platform/base/try.h"
#include "platform/com/com_ptr.h"
#include "platform/com/dispatch.h"

namespace vl::com {

// In an Object's list: `Entry`'s interface also answers the identities `earlier`.
template <typename Entry, GUID... earlier>
struct AlsoAnswers;

// Live objects and server locks of the module that compiles this header (components build with
// hidden visibility, so each has its own count); DllCanUnloadNow answers from it.
inline std::atomic<long>& ModuleLockCount() {
    static std::atomic<long> count{0};
    return count;
}

namespace detail {

template <typename P>
struct Entry {
    using Base = P;
    using Interface = P;
    static constexpr std::array<GUID, 0> earlier{};
};
template <typename P>
requires requires {
    typename P::Interface;
}
struct Entry<P> {
    using Base = P;
    using Interface = typename P::Interface;
    static constexpr std::array<GUID, 0> earlier{};
};
template <typename P, GUID... ids>
struct Entry<AlsoAnswers<P, ids...>> {
    using Base = typename Entry<P>::Base;
    using Interface = typename Entry<P>::Interface;
    static constexpr std::array<GUID, sizeof...(ids)> earlier{ids...};
};

template <typename I>
constexpr bool kIsDispatch = std::is_base_of_v<IDispatch, I>;

// The first listed interface that is dispatch-based (void when none is).
template <typename... Is>
struct FirstDispatch {
    using type = void;
};
template <typename I, typename... Is>
struct FirstDispatch<I, Is...> {
    using type = std::conditional_t<kIsDispatch<I>, I, typename FirstDispatch<Is...>::type>;
};

}  // namespace detail

template <typename... Entries>
class Object : public detail::Entry<Entries>::Base... {
    using First =
        typename detail::Entry<std::tuple_element_t<0, std::tuple<Entries...>>>::Interface;
    using DefaultDispatch =
        typename detail::FirstDispatch<typename detail::Entry<Entries>::Interface...>::type;

public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        void* found = nullptr;
        if (iid == IID_IUnknown) {
            found = Identity();
        } else {
            if constexpr (!std::is_void_v<DefaultDispatch>) {
                if (iid == IID_IDispatch)
                    found = static_cast<IDispatch*>(static_cast<DefaultDispatch*>(this));
            }
            ((found = found ? found : Match<Entries>(iid)), ...);
        }
        if (!found) return E_NOINTERFACE;
        AddRef();
        *out = found;
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        VL_CHECK(refs_ > 0, "Release of an object that holds no reference");
        const ULONG left = --refs_;
        if (left == 0) {
            // Calls made while the object ends (a destructor releasing something that holds a
            // reference back) must not end it twice.
            refs_ = std::numeric_limits<ULONG>::max() / 2;
            delete this;
        }
        return left;
    }

    // The object's identity: the pointer QueryInterface answers for IUnknown.
    IUnknown* Identity() { return static_cast<IUnknown*>(static_cast<First*>(this)); }

protected:
    Object() { ++ModuleLockCount(); }
    // For objects that must not keep their module loaded (class factories).
    struct DoesNotLockModule {};
    explicit Object(DoesNotLockModule) : locksModule_(false) {}
    virtual ~Object() {
        if (locksModule_) --ModuleLockCount();
    }

private:
    template <typename E>
    void* Match(REFIID iid) {
        using I = typename detail::Entry<E>::Interface;
        if (iid == IidOf<I>()) return static_cast<I*>(this);
        for (const GUID& earlier : detail::Entry<E>::earlier)
            if (iid == earlier) return static_cast<I*>(this);
        return nullptr;
    }

    std::atomic<ULONG> refs_{0};
    bool locksModule_ = true;
};

// Creates an object and takes its first reference; runs FinalConstruct when the class has one
// and answers its failure (the object is then released).
template <typename T, typename... Args>
HRESULT CreateObject(ComPtr<T>& out, Args&&... args) {
    out.reset();
    ComPtr<T> object(new (std::nothrow) T(std::forward<Args>(args)...));
    if (!object) return E_OUTOFMEMORY;
    if constexpr (requires(T & t) { t.FinalConstruct(); }) {
        VL_RETURN_IF_FAILED(object->FinalConstruct());
    }
    out = std::move(object);
    return S_OK;
}

template <typename T, typename... Args>
ComPtr<T> Make(Args&&... args) {
    ComPtr<T> object;
    CreateObject(object, std::forward<Args>(args)...);
    return object;
}

// Creates an object and answers interface `iid` of it (what a class factory does).
template <typename T, typename... Args>
HRESULT CreateInstance(REFIID iid, void** out, Args&&... args) {
    if (!out) return E_POINTER;
    *out = nullptr;
    ComPtr<T> object;
    VL_RETURN_IF_FAILED(CreateObject(object, std::forward<Args>(args)...));
    return object->QueryInterface(iid, out);
}

}  // namespace vl::com
