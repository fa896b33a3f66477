#include "speech/common/SpeechPlugins.h"

#include "platform/win/registry.h"

namespace vl::speech {

namespace reg = win::registry;

HRESULT RegisterSpeechPlugin(std::u16string_view engineKey, const CLSID& engineClass) {
    return HRESULT_FROM_WIN32(reg::WriteString(reg::HKEY_LOCAL_MACHINE, kSpeechPluginsKey,
                                               engineKey, guid::FormatWide(engineClass)));
}

HRESULT UnregisterSpeechPlugin(std::u16string_view engineKey) {
    LSTATUS error = ERROR_SUCCESS;
    const auto key = reg::Key::Open(reg::HKEY_LOCAL_MACHINE, kSpeechPluginsKey, &error);
    if (!key) return error == ERROR_FILE_NOT_FOUND ? S_OK : HRESULT_FROM_WIN32(error);
    error = reg::DeleteValue(key.handle(), engineKey);
    return error == ERROR_FILE_NOT_FOUND ? S_OK : HRESULT_FROM_WIN32(error);
}

}  // namespace vl::speech
