/*
 * Only describes the registry value by root, key, name and CLSID text; writing it is left to
 * module registration.
 */
#include "speech/common/SpeechPlugins.h"

namespace vl::speech {

com::ModuleValue SpeechPluginValue(std::u16string_view engineKey, const CLSID& engineClass) {
    return {.root = win::registry::HKEY_LOCAL_MACHINE,
            .key = std::u16string(kSpeechPluginsKey),
            .name = std::u16string(engineKey),
            .value = guid::FormatWide(engineClass)};
}

}  // namespace vl::speech
