// IUnknown, the root of every interface, and how an interface type names its identity.
//
// An interface is an abstract class whose virtual members are in the interface's defined order
// and return HRESULT. Its IID is attached with VL_DEFINE_IID, which defines the constant
// IID_<Interface> and lets templates (ComPtr, the class helper) find it from the type:
//
//     struct IqlWord : IDispatch { virtual HRESULT get_Word(BSTR* p) = 0; ... };
//     VL_DEFINE_IID(IqlWord, "b60baedd-b9a2-4d86-80e3-653a2604d565");
//
// A derived interface never inherits its base's identity: a type without its own IID does not
// compile where an IID is needed.
#pragma once

#include <type_traits>

#include "platform/com/types.h"

// Gives `Interface` the identity `constant` (an IID defined elsewhere, e.g. a dispinterface's).
// Use it in the namespace of the interface. The identity is found for that exact type only.
#define VL_INTERFACE_ID(Interface, constant)                                               \
    [[maybe_unused]] constexpr const IID& VlInterfaceIdOf(std::type_identity<Interface>) { \
        return constant;                                                                   \
    }

// Defines IID_<Interface> from its text form and attaches it to the type.
#define VL_DEFINE_IID(Interface, text)                     \
    inline constexpr IID IID_##Interface = MakeGuid(text); \
    VL_INTERFACE_ID(Interface, IID_##Interface)

struct IUnknown {
    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;  // objects end through Release, never through delete
};
VL_DEFINE_IID(IUnknown, "00000000-0000-0000-C000-000000000046");

namespace vl::com {

template <typename Interface>
constexpr const IID& IidOf() {
    return VlInterfaceIdOf(std::type_identity<Interface>{});
}

// QueryInterface with the IID taken from the pointer's type.
template <typename Interface>
HRESULT QueryInterfaceFor(IUnknown* object, Interface** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!object) return E_POINTER;
    return object->QueryInterface(IidOf<Interface>(), reinterpret_cast<void**>(out));
}

}  // namespace vl::com
