// Class factories: what DllGetClassObject hands out for each class of a component.
#pragma once

#include "platform/com/object.h"

struct IClassFactory : IUnknown {
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) = 0;
    virtual HRESULT LockServer(BOOL lock) = 0;
};
VL_DEFINE_IID(IClassFactory, "00000001-0000-0000-C000-000000000046");

namespace vl::com {

// Creates an object of a class and answers an interface of it.
using Creator = HRESULT (*)(REFIID iid, void** object);

template <typename T>
HRESULT CreatorOf(REFIID iid, void** object) {
    return CreateInstance<T>(iid, object);
}

// A factory is compiled into each component (this header is), so that LockServer keeps that
// component's module loaded. Classes are not aggregatable.
class ClassFactory final : public Object<IClassFactory> {
public:
    explicit ClassFactory(Creator create) : Object(DoesNotLockModule{}), create_(create) {}
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        return create_(iid, object);
    }
    HRESULT LockServer(BOOL lock) override {
        if (lock)
            ++ModuleLockCount();
        else
            --ModuleLockCount();
        return S_OK;
    }

private:
    Creator create_;
};

}  // namespace vl::com
