// The four exports of every component module, answered from the module's class table
// (vl::com::ThisModule, defined in the component's module file). Compiled into each module.
#include <dlfcn.h>

#include "platform/com/module.h"

#define VL_EXPORT extern "C" __attribute__((visibility("default")))

VL_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    return vl::com::GetClassObject(vl::com::ThisModule(), clsid, iid, out);
}

VL_EXPORT HRESULT DllCanUnloadNow() {
    return vl::com::ModuleLockCount() == 0 ? S_OK : S_FALSE;
}

VL_EXPORT HRESULT DllRegisterServer() {
    // The library's own path, as it was loaded.
    Dl_info info{};
    if (!::dladdr(reinterpret_cast<void*>(&DllRegisterServer), &info) || !info.dli_fname)
        return E_UNEXPECTED;
    return vl::com::RegisterModule(vl::com::ThisModule(), info.dli_fname);
}

VL_EXPORT HRESULT DllUnregisterServer() {
    return vl::com::UnregisterModule(vl::com::ThisModule());
}
