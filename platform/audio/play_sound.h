// The platform's sound player for short notification sounds: a WAV file decoded and played
// asynchronously on the default device (VOCALINE_AUDIO_DEVICE chooses it, "virtual" in tests).
// One sound plays at a time, as with the platform's player: starting a sound stops the one still
// playing. The device is let go once its sound has been heard to its end, so that no output is
// held while nothing plays.
#pragma once

#include <filesystem>

namespace vl::audio {

// Starts playing a PCM WAV file of 16-bit samples (any rate; several channels are mixed down to
// one) and returns at once. False, and nothing plays, when the file is missing, is no such WAV
// file, or the device cannot be opened; the sound playing before stops either way.
bool PlaySoundFile(const std::filesystem::path& path);
// Stops the sound playing, if any.
void StopSound();

}  // namespace vl::audio
