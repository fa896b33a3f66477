// How engine plug-ins announce themselves: one text value each under the machine's
// SpeechPlugins1 key, named by the engine's key ("Sapi5", "ECI", "SpeechServer") and holding the
// CLSID of its engine class in braces. The plug-in manager loads what it lists.
#pragma once

#include <string_view>

#include "platform/com/module.h"

namespace vl::speech {

// Under HKEY_LOCAL_MACHINE.
constexpr std::u16string_view kSpeechPluginsKey = u"SOFTWARE\\Quillon Systems\\SpeechPlugins1";

// The engine's entry for its module's registration (ModuleDefinition::values): registering adds
// the value, creating the key when needed; unregistering removes the value only, since the key
// is shared with the other engines.
com::ModuleValue SpeechPluginValue(std::u16string_view engineKey, const CLSID& engineClass);

}  // namespace vl::speech
