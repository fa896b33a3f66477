#include "platform/audio/play_sound.h"

#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/devices.h"
#include "platform/audio/wav_file.h"

namespace vl::audio {
namespace {

struct Player {
    std::mutex mutex;
    std::unique_ptr<Sink> playing;  // kept until the next sound, so its audio plays out
};

Player& ThePlayer() {
    // Never destroyed: a sound may still be playing while the process ends.
    static Player& player = *new Player;
    return player;
}

// The file's frames as mono samples: each frame's channels averaged.
std::vector<std::int16_t> MixedDown(const WavData& wav) {
    if (wav.channels <= 1) return wav.samples;
    const std::size_t frames = wav.samples.size() / static_cast<std::size_t>(wav.channels);
    std::vector<std::int16_t> mono(frames);
    for (std::size_t f = 0; f < frames; ++f) {
        long sum = 0;
        for (int c = 0; c < wav.channels; ++c)
            sum += wav.samples[f * static_cast<std::size_t>(wav.channels) + c];
        mono[f] = static_cast<std::int16_t>(sum / wav.channels);
    }
    return mono;
}

}  // namespace

bool PlaySoundFile(const std::filesystem::path& path) {
    StopSound();
    const std::optional<WavData> wav = ReadWav(path);
    if (!wav || wav->channels < 1 || wav->sampleRate <= 0) return false;
    auto sink = OpenDevice("", wav->sampleRate);
    if (!sink) return false;
    (*sink)->Write(MixedDown(*wav));
    Player& player = ThePlayer();
    std::lock_guard lock(player.mutex);
    player.playing = std::move(*sink);
    return true;
}

void StopSound() {
    Player& player = ThePlayer();
    std::unique_ptr<Sink> stopped;
    {
        std::lock_guard lock(player.mutex);
        stopped = std::move(player.playing);
    }
    if (stopped) stopped->Stop();
}

}  // namespace vl::audio
