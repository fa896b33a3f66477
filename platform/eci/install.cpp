// Installing the engine: the library records its own path where its callers look for it (see
// eci.h), through the same exports as a component's registration, so the registration tool
// installs it into a machine and removes it again.
#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "platform/eci/eci.h"
#include "platform/win/paths.h"
#include "platform/win/registry.h"

namespace reg = vl::win::registry;

namespace {

// Any function of this library tells dladdr which file it was loaded from.
void Here() {}

}  // namespace

extern "C" {

ECI_EXPORT HRESULT DllRegisterServer() {
    Dl_info info{};
    if (!::dladdr(reinterpret_cast<void*>(&Here), &info) || !info.dli_fname) return E_UNEXPECTED;
    std::error_code error;
    const auto path = std::filesystem::absolute(info.dli_fname, error);
    if (error) return E_UNEXPECTED;
    return HRESULT_FROM_WIN32(reg::WriteString(reg::HKEY_LOCAL_MACHINE, vl::eci::kInstallKey,
                                               vl::eci::kInstallValue,
                                               vl::win::FromHostPath(path)));
}

ECI_EXPORT HRESULT DllUnregisterServer() {
    reg::Key key = reg::Key::Open(reg::HKEY_LOCAL_MACHINE, vl::eci::kInstallKey);
    if (!key) return S_OK;
    const LSTATUS status = reg::DeleteValue(key.handle(), vl::eci::kInstallValue);
    return status == ERROR_FILE_NOT_FOUND ? S_OK : HRESULT_FROM_WIN32(status);
}

}  // extern "C"
