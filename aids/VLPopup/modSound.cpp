/*
 * Checks a wave file's path before handing it to the audio layer.
 */
#include "aids/VLPopup/modSound.h"

#include <filesystem>
#include <system_error>

#include "platform/audio/play_sound.h"
#include "platform/win/paths.h"

namespace vl::vlpopup {

void PlayWave(std::u16string_view file) {
    if (file.empty()) return;
    const std::filesystem::path path = win::ToHostPath(file);
    std::error_code error;
    // With the error code, a failed lookup yields false instead of throwing.
    if (!std::filesystem::is_regular_file(path, error)) return;
    audio::PlaySoundFile(path);
}

}  // namespace vl::vlpopup
