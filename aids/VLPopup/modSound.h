// The notice's sound: a wave file played asynchronously on the default audio device.
#pragma once

#include <string_view>

namespace vl::vlpopup {

// Plays the file (a Windows path) when it names an existing file; an empty name, a missing file
// or one that is not a playable wave file plays nothing.
void PlayWave(std::u16string_view file);

}  // namespace vl::vlpopup
