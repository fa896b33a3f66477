// Creation of objects by CLSID or ProgID: the registry's class entries name the component
// library (InprocServer32), which is loaded with dlopen once per process and kept loaded. The
// calling thread must have initialised COM.
//
// Failures, as the platform reports them:
//   REGDB_E_CLASSNOTREG   the CLSID has no class key or no InprocServer32 path (or the caller asked
//                         for no in-process context)
//   CO_E_DLLNOTFOUND      the registered library file does not exist
//   CO_E_ERRORINDLL       the file exists but does not load, or exports no DllGetClassObject
//   CLASS_E_CLASSNOTAVAILABLE  the library does not serve that class
//   E_NOINTERFACE         the object does not answer the interface asked for
//   CO_E_CLASSSTRING      a ProgID that is not registered, or a malformed CLSID text
//   CO_E_NOTINITIALIZED   the thread has not initialised COM
// Objects are created in the caller's apartment whatever their ThreadingModel.
#pragma once

#include <filesystem>
#include <string_view>

#include "platform/base/try.h"
#include "platform/com/class_factory.h"
#include "platform/com/com_ptr.h"

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
constexpr DWORD CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;
constexpr DWORD CLSCTX_SERVER = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;
constexpr DWORD CLSCTX_ALL =
    CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* reserved, REFIID iid, void** out);
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** out);
// "{...}" is a CLSID; other text is taken as a ProgID.
HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid);
// HKCR\<ProgID>\CLSID, or the class of its CurVer.
HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid);
// The class's ProgID, allocated with CoTaskMemAlloc (the caller frees it with CoTaskMemFree).
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId);

void* CoTaskMemAlloc(std::size_t bytes);
void CoTaskMemFree(void* block);

namespace vl::com {

// CoCreateInstance with the interface taken from the pointer's type (CLSCTX_ALL).
template <typename I>
HRESULT CoCreate(REFCLSID clsid, ComPtr<I>& out) {
    return CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IidOf<I>(), out.put_void());
}
// The same by ProgID (or CLSID text).
template <typename I>
HRESULT CoCreate(std::u16string_view progId, ComPtr<I>& out) {
    out.reset();
    CLSID clsid;
    const std::u16string text(progId);
    VL_RETURN_IF_FAILED(CLSIDFromString(text.c_str(), &clsid));
    return CoCreate(clsid, out);
}

// Loads a component library (once per process; never unloaded) and calls one of its
// registration exports, as regsvr32 does: DllRegisterServer, or DllUnregisterServer when
// `unregister`. CO_E_DLLNOTFOUND / CO_E_ERRORINDLL as above.
HRESULT RegisterServer(const std::filesystem::path& library, bool unregister = false);

}  // namespace vl::com
