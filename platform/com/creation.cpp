/*
 * Turns a class identifier into an object: the registry key gives a library path, the path a
 * dlopen handle, the handle the DllGetClassObject export, and that a factory which makes the
 * object. Two tables shared by all threads shorten the way, one of handles by path and one of
 * resolved exports by class key; each has its own mutex, and neither is held while the other is
 * taken. Failures are not remembered, so the next call tries again. ProgID lookups read the
 * registry each time.
 */
#include "platform/com/creation.h"

#include <dlfcn.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/base/guid.h"
#include "platform/base/text.h"
#include "platform/base/try.h"
#include "platform/com/apartment.h"
#include "platform/com/class_factory.h"
#include "platform/com/global_interface_table.h"
#include "platform/win/paths.h"
#include "platform/win/registry.h"

namespace {

namespace reg = vl::win::registry;

using GetClassObjectFunction = HRESULT (*)(REFCLSID, REFIID, void**);
using RegistrationFunction = HRESULT (*)();

// Component libraries loaded so far, by absolute path; never unloaded (objects, factories and
// proxies of a library may live until the process ends).
struct Libraries {
    std::mutex mutex;
    std::map<std::filesystem::path, void*> handles;
};
Libraries& TheLibraries() {
    static auto* libraries = new Libraries;
    return *libraries;
}

HRESULT Load(const std::filesystem::path& library, void*& handle) {
    std::error_code ec;
    // Made canonical so that different spellings of one file, such as a/../b.so and b.so, share
    // one handle.
    const auto path = std::filesystem::weakly_canonical(std::filesystem::absolute(library), ec);
    if (ec || !std::filesystem::is_regular_file(path, ec)) return CO_E_DLLNOTFOUND;
    Libraries& libs = TheLibraries();
    // Held across dlopen, so threads that ask for the same new library at once load it one time
    // and add one entry.
    std::lock_guard lock(libs.mutex);
    if (auto it = libs.handles.find(path); it != libs.handles.end()) {
        handle = it->second;
        return S_OK;
    }
    // RTLD_NOW makes unresolved symbols fail here instead of in a later call; RTLD_LOCAL keeps the
    // libraries' equally named exports apart.
    handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return CO_E_ERRORINDLL;
    libs.handles.emplace(path, handle);
    return S_OK;
}

// Nothing checks the cast, so F must match the export's real signature. A missing export answers
// the same code as a library that does not load.
template <typename F>
HRESULT Export(const std::filesystem::path& library, const char* name, F& function) {
    void* handle = nullptr;
    VL_RETURN_IF_FAILED(Load(library, handle));
    function = reinterpret_cast<F>(::dlsym(handle, name));
    return function ? S_OK : CO_E_ERRORINDLL;
}

std::u16string ClassKey(REFCLSID clsid) {
    return u"CLSID\\" + vl::guid::FormatWide(clsid);
}

// The classes whose registration was read, by their key, with the registry's stamp they were
// read under: a caller that makes an object a word (a page's sentence of thousands) would
// otherwise read the registry and find its library on the disk again for each. A registry that
// may have changed since is read again.
struct ResolvedClasses {
    std::mutex mutex;
    // The stamp that every entry in `functions` was read under; the two change together under the
    // mutex.
    std::optional<reg::ChangeStamp> stamp;
    std::map<std::u16string, GetClassObjectFunction> functions;
};
ResolvedClasses& TheResolvedClasses() {
    static auto* resolved = new ResolvedClasses;  // threads may outlive static destruction
    return *resolved;
}

HRESULT ReadRegistration(const std::u16string& key, GetClassObjectFunction& out) {
    if (!reg::Key::Open(reg::HKEY_CLASSES_ROOT, key)) return REGDB_E_CLASSNOTREG;
    const auto path = reg::ReadString(reg::HKEY_CLASSES_ROOT, key + u"\\InprocServer32", u"");
    if (!path || path->empty()) return REGDB_E_CLASSNOTREG;
    return Export(vl::win::ToHostPath(*path), "DllGetClassObject", out);
}

HRESULT Resolve(const std::u16string& key, GetClassObjectFunction& out) {
    ResolvedClasses& resolved = TheResolvedClasses();
    auto stamp = reg::CurrentChangeStamp();  // before the reads: a change during them is seen next
    {
        std::lock_guard lock(resolved.mutex);
        if (resolved.stamp != stamp) {
            resolved.functions.clear();
            resolved.stamp = stamp;
        }
        if (const auto it = resolved.functions.find(key); it != resolved.functions.end()) {
            out = it->second;
            return S_OK;
        }
    }
    // Read without the lock, as this may load a library. Two threads may resolve the same key at
    // once; emplace then keeps the first entry.
    VL_RETURN_IF_FAILED(ReadRegistration(key, out));
    std::lock_guard lock(resolved.mutex);
    // Stored only if the table still belongs to our stamp. If another thread has meanwhile cleared
    // it for a newer one, this result goes to the caller but is not kept, as it may be outdated.
    if (resolved.stamp == stamp) resolved.functions.emplace(key, out);
    return S_OK;
}

}  // namespace

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void*, REFIID iid, void** out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    if (!vl::com::CurrentApartment()) return CO_E_NOTINITIALIZED;
    // Tests the one bit: CLSCTX_ALL (0x17) contains it and passes, CLSCTX_LOCAL_SERVER (0x4) alone
    // does not.
    if (!(context & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
    GetClassObjectFunction getClassObject = nullptr;
    VL_RETURN_IF_FAILED(Resolve(ClassKey(clsid), getClassObject));
    return getClassObject(clsid, iid, out);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    if (!vl::com::CurrentApartment()) return CO_E_NOTINITIALIZED;
    // Built in: answered before the registry is read, and whatever the context.
    if (clsid == CLSID_StdGlobalInterfaceTable) {
        if (outer) return CLASS_E_NOAGGREGATION;
        return vl::com::CreateGlobalInterfaceTable(iid, out);
    }
    vl::com::ComPtr<IClassFactory> factory;
    if (const HRESULT hr =
            CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, factory.put_void());
        FAILED(hr))
        return hr;
    return factory->CreateInstance(outer, iid, out);
}

// If "App.Thing" has no CLSID but its CurVer says "App.Thing.2", the second step reads
// App.Thing.2\CLSID. The limit of two steps also ends a CurVer that points back to itself.
HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid) {
    if (!progId || !clsid) return E_INVALIDARG;
    *clsid = GUID_NULL;
    std::u16string name(progId);
    // A version-independent ProgID without a CLSID of its own leads through CurVer (once).
    for (int step = 0; step < 2 && !name.empty(); ++step) {
        if (const auto text = reg::ReadString(reg::HKEY_CLASSES_ROOT, name + u"\\CLSID", u"")) {
            const auto parsed = vl::guid::Parse(*text);
            // A malformed CLSID ends the search; CurVer is followed only where the CLSID is
            // absent.
            if (!parsed) return CO_E_CLASSSTRING;
            *clsid = *parsed;
            return S_OK;
        }
        name = reg::ReadString(reg::HKEY_CLASSES_ROOT, name + u"\\CurVer", u"").value_or(u"");
    }
    return CO_E_CLASSSTRING;
}

HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid) {
    if (!text || !clsid) return E_INVALIDARG;
    const std::u16string_view s(text);
    if (!s.empty() && s.front() == u'{') {
        // 32 hex digits, 4 hyphens and 2 braces make 38 characters. Text that opens with a brace
        // is never tried as a ProgID.
        const auto parsed = s.size() == 38 ? vl::guid::Parse(s) : std::nullopt;
        *clsid = parsed.value_or(GUID_NULL);
        return parsed ? S_OK : CO_E_CLASSSTRING;
    }
    return CLSIDFromProgID(text, clsid);
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId) {
    if (!progId) return E_INVALIDARG;
    *progId = nullptr;
    const auto name = reg::ReadString(reg::HKEY_CLASSES_ROOT, ClassKey(clsid) + u"\\ProgID", u"");
    if (!name || name->empty()) return REGDB_E_CLASSNOTREG;
    // One more unit for the terminator: a name of 3 characters takes 4. The caller's pointer stays
    // null until the copy is complete.
    auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc((name->size() + 1) * sizeof(OLECHAR)));
    if (!copy) return E_OUTOFMEMORY;
    std::char_traits<char16_t>::copy(copy, name->c_str(), name->size() + 1);
    *progId = copy;
    return S_OK;
}

void* CoTaskMemAlloc(std::size_t bytes) {
    // malloc(0) may answer null, which callers would take for lack of memory, so at least one byte
    // is asked for.
    return std::malloc(bytes ? bytes : 1);
}

void CoTaskMemFree(void* block) {
    std::free(block);
}

namespace vl::com {

// Needs no apartment, and answers the export's own result. The resolved classes are not cleared
// here; Resolve drops them once it sees a different registry stamp.
HRESULT RegisterServer(const std::filesystem::path& library, bool unregister) {
    RegistrationFunction function = nullptr;
    if (const HRESULT hr =
            Export(library, unregister ? "DllUnregisterServer" : "DllRegisterServer", function);
        FAILED(hr))
        return hr;
    return function();
}

}  // namespace vl::com
