// How engine plug-ins announce themselves: one text value each under the machine's
// SpeechPlugins1 key, named by the engine's key ("Sapi5", "ECI", "SpeechServer") and holding the
// CLSID of its engine class in braces. The plug-in manager loads what it lists.
#pragma once

#include <string_view>

#include "platform/base/guid.h"
#include "platform/base/hresult.h"

namespace vl::speech {

// Under HKEY_LOCAL_MACHINE.
constexpr std::u16string_view kSpeechPluginsKey = u"SOFTWARE\\Quillon Systems\\SpeechPlugins1";

// Adds (or replaces) the engine's value, creating the key when needed.
HRESULT RegisterSpeechPlugin(std::u16string_view engineKey, const CLSID& engineClass);
// Removes the engine's value only: the key is shared with the other engines and stays. An engine
// that is not registered is no failure.
HRESULT UnregisterSpeechPlugin(std::u16string_view engineKey);

}  // namespace vl::speech
