// The engine plug-ins that SpeechPlugins1 lists: text values named by the engine's key and
// holding the CLSID of its engine class. Names and data are read through buffers of 256
// characters and 256 bytes; a value that does not fit, or of another type, is passed over and
// the values after it are still read.
#pragma once

#include <string>
#include <vector>

namespace vl::speech {

struct SpeechPluginEntry {
    std::u16string key;          // the value's name
    std::u16string engineClass;  // its data, read as ANSI text
};

// In the registry's order (by name); empty when the key is missing.
std::vector<SpeechPluginEntry> ReadSpeechPluginEntries();

}  // namespace vl::speech
