/*
 * Turns a device name into an open sink. An empty name goes first to the maker, if one is set,
 * then to the environment's choice, then to ALSA's default output; a name that is given skips all
 * three. The text before the first colon picks the kind of sink and the rest is its argument. The
 * maker is shared between threads, so it is read and replaced under its mutex.
 */
#include "platform/audio/devices.h"

#include <cstdlib>
#include <mutex>
#include <optional>

#include "platform/audio/alsa_sink.h"
#include "platform/audio/null_sink.h"
#include "platform/audio/virtual_sink.h"
#include "platform/audio/wav_sink.h"
#include "platform/win/machine.h"

namespace vl::audio {
namespace {

std::mutex gMakerMutex;
DeviceMaker gMaker;

// Returns a copy, so the lock is already released when the maker runs, and a maker that calls
// SetDefaultDeviceMaker does not deadlock.
DeviceMaker CurrentMaker() {
    std::lock_guard lock(gMakerMutex);
    return gMaker;
}

// Splits "kind:argument"; the argument may itself hold colons (ALSA names, paths).
std::pair<std::string_view, std::string_view> SplitName(std::string_view name) {
    // Only the first colon splits: "alsa:hw:0" gives "alsa" and "hw:0". Both views point into the
    // caller's text, which must outlive them.
    const auto colon = name.find(':');
    if (colon == std::string_view::npos) return {name, {}};
    return {name.substr(0, colon), name.substr(colon + 1)};
}

// The device VOCALINE_AUDIO_DEVICE names, if it names one.
std::optional<std::string> ChosenDeviceName() {
    // Set but empty counts as not set.
    if (const char* env = std::getenv("VOCALINE_AUDIO_DEVICE"); env && *env) return env;
    return std::nullopt;
}

}  // namespace

std::vector<DeviceInfo> ListDevices() {
    std::vector<DeviceInfo> devices = {
        {"virtual", "No sound; plays as fast as audio is written"},
        {"null", "No sound; plays in real time"},
        {"wav", "Records into a WAV file"},
    };
    if (AlsaAvailable()) devices.push_back({"alsa", "The sound card (ALSA)"});
    return devices;
}

std::string DefaultDeviceName() {
    return ChosenDeviceName().value_or("alsa");
}

void SetDefaultDeviceMaker(DeviceMaker maker) {
    std::lock_guard lock(gMakerMutex);
    gMaker = std::move(maker);
}

Result<std::unique_ptr<Sink>, std::string> OpenDevice(std::string_view name, int sampleRate) {
    if (sampleRate <= 0) return Failure(std::string("invalid sample rate"));
    std::string chosen(name);
    if (name.empty()) {
        if (const auto maker = CurrentMaker()) return maker(sampleRate);
        const auto named = ChosenDeviceName();
        if (!named) return OpenAlsa("default", sampleRate, WhenAbsent::PlayUnheard);
        chosen = *named;
    }
    // The views refer to `chosen`, so it must stay unchanged from here on.
    const auto [kind, argument] = SplitName(chosen);
    // With an argument, as in "null:x", neither of these matches and the name ends as unknown.
    if (kind == "virtual" && argument.empty()) return std::make_unique<VirtualSink>(sampleRate);
    if (kind == "null" && argument.empty()) return std::make_unique<NullSink>(sampleRate);
    if (kind == "wav") {
        const std::filesystem::path path = argument.empty()
                                               ? win::Machine::RuntimeFolder() / "speech.wav"
                                               : std::filesystem::path(argument);
        auto sink = WavSink::Create(path, sampleRate);
        if (!sink) return Failure(sink.error());
        return std::move(*sink);
    }
    if (kind == "alsa")
        return OpenAlsa(argument.empty() ? "default" : std::string(argument), sampleRate,
                        WhenAbsent::Refuse);
    return Failure("unknown audio device \"" + chosen + "\"");
}

}  // namespace vl::audio
