#include "platform/audio/play_sound.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/devices.h"
#include "platform/audio/wav_file.h"

namespace vl::audio {
namespace {

// The sink of the sound playing is kept until its sound has been heard to its end, then let go, so
// that the process holds no output while it plays nothing (an output that admits one opener at a
// time is free for the next). A sink's notifications run on its own thread, which cannot end the
// sink: the player's releasing thread does.
struct Player {
    std::mutex mutex;
    std::condition_variable ended;
    std::unique_ptr<Sink> playing;
    std::uint64_t sound = 0;       // the number of the last sound started
    std::uint64_t heardSound = 0;  // the last sound heard to its end
    std::thread releasing;         // started with the first sound; never ends

    // Waits for a sound heard to its end while its sink is kept, and lets the sink go.
    void Release() {
        std::unique_lock lock(mutex);
        for (;;) {
            ended.wait(lock, [&] { return playing && heardSound == sound; });
            std::unique_ptr<Sink> done = std::move(playing);
            lock.unlock();
            done.reset();
            lock.lock();
        }
    }
};

Player& ThePlayer() {
    // Never destroyed: a sound may still be playing while the process ends.
    static Player& player = *new Player;
    return player;
}

void Heard(std::uint64_t sound) {
    Player& player = ThePlayer();
    {
        std::lock_guard lock(player.mutex);
        player.heardSound = std::max(player.heardSound, sound);
    }
    player.ended.notify_all();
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
    Player& player = ThePlayer();
    std::uint64_t sound = 0;
    {
        std::lock_guard lock(player.mutex);
        sound = ++player.sound;
        if (!player.releasing.joinable())
            player.releasing = std::thread([&player] { player.Release(); });
    }
    (*sink)->Write(MixedDown(*wav));
    (*sink)->NotifyAt((*sink)->End(), [sound] { Heard(sound); });
    {
        std::lock_guard lock(player.mutex);
        // A sound started meanwhile on another thread plays instead: this one ends here.
        if (player.sound != sound) return true;
        player.playing = std::move(*sink);
    }
    player.ended.notify_all();  // it may have been heard to its end already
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
