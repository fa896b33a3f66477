// Audio devices by name. A device name is one of
//   "virtual"       nothing heard; plays as fast as audio is written (tests and CI)
//   "null"          nothing heard; plays in real time on the layer clock
//   "wav"           records into <machine root>/runtime/speech.wav, as fast as written
//   "wav:PATH"      records into PATH
//   "alsa"          ALSA's default output: the sound card, or what ALSA's configuration puts in
//                   its place; plays in real time on the layer clock (unheard at that pace while
//                   the card is lost or another program holds it, and through it again at a
//                   later sound: alsa_sink.h)
//   "alsa:PCM"      the named ALSA output
// The device in use is VOCALINE_AUDIO_DEVICE when set, else the sound card through ALSA's default
// output, which plays unheard at the same pace while that does not open (no card yet) and
// through it from the first sound at which it opens. The test main sets "virtual" for tests that
// do not choose.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/sink.h"
#include "platform/base/result.h"

namespace vl::audio {

struct DeviceInfo {
    std::string name;
    std::string description;
};

// The devices this machine offers, "virtual", "null" and "wav" always among them.
std::vector<DeviceInfo> ListDevices();
std::string DefaultDeviceName();
// Opens a device at the given sample rate; an empty name opens the default. Fails with a message
// for an unknown or unusable device (an ALSA output named that does not open, unless it is only
// busy).
Result<std::unique_ptr<Sink>, std::string> OpenDevice(std::string_view name, int sampleRate);

// While a maker is set, the default device (an empty name) is a sink the maker makes: a tool that
// follows where in the audio each event comes supplies its own. A device asked for by name is
// always that device. nullptr restores the default device.
using DeviceMaker = std::function<Result<std::unique_ptr<Sink>, std::string>(int sampleRate)>;
void SetDefaultDeviceMaker(DeviceMaker maker);

}  // namespace vl::audio
