/*
 * Finds the installed engine through the registry, loads its library and fills a table of function
 * pointers. Load gathers them in a local table and copies it out only when it is complete, so the
 * caller gets either every function or none.
 */
#include "speech/plugins/qlECIPlugin/EciEngine.h"

#include <dlfcn.h>

#include <optional>
#include <string>

#include "platform/win/paths.h"
#include "platform/win/registry.h"

namespace vl::speech {
namespace {

constexpr LSTATUS ERROR_MOD_NOT_FOUND = 126;
constexpr LSTATUS ERROR_PROC_NOT_FOUND = 127;

const char* SymbolOf(int ordinal) {
    // An ordinal the table does not list gives null, which Resolve reports like a symbol the
    // library lacks.
    for (const auto& f : eci::kEngineFunctions)
        if (f.ordinal == ordinal) return f.symbol;
    return nullptr;
}

template <typename F>
bool Resolve(void* library, int ordinal, F& function) {
    const char* symbol = SymbolOf(ordinal);
    // The pointer type comes from the field passed in, and the cast checks nothing, so each
    // ordinal must be paired with its own field.
    function = symbol ? reinterpret_cast<F>(dlsym(library, symbol)) : nullptr;
    return function != nullptr;
}

}  // namespace

HRESULT EciEngine::Load(EciEngine& engine) {
    // Cleared first, so a failed load leaves no pointers from an earlier one.
    engine = {};
    namespace reg = win::registry;
    const std::optional<std::u16string> path =
        reg::ReadString(reg::HKEY_LOCAL_MACHINE, eci::kInstallKey, eci::kInstallValue);
    if (!path || path->empty()) return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
    // RTLD_NOW makes unresolved references fail here instead of at a later call.
    void* library = dlopen(win::ToHostPath(*path).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);

    EciEngine loaded;
    const bool complete =
        Resolve(library, 1, loaded.open) && Resolve(library, 2, loaded.close) &&
        Resolve(library, 11, loaded.setting) && Resolve(library, 12, loaded.usePreset) &&
        Resolve(library, 13, loaded.presetName) && Resolve(library, 16, loaded.voiceSetting) &&
        Resolve(library, 17, loaded.appendText) && Resolve(library, 18, loaded.addMarker) &&
        Resolve(library, 19, loaded.speakInput) && Resolve(library, 24, loaded.halt) &&
        Resolve(library, 25, loaded.isSpeaking) && Resolve(library, 31, loaded.hold) &&
        Resolve(library, 32, loaded.setNotify);
    if (!complete) {
        dlclose(library);  // nothing of it ever ran
        return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    }
    engine = loaded;
    return S_OK;
}

}  // namespace vl::speech
