// The sound card through ALSA. Built only where the ALSA development files are present; elsewhere
// AlsaAvailable() answers false and OpenAlsa refuses.
#pragma once

#include <memory>
#include <string>

#include "platform/audio/sink.h"
#include "platform/base/result.h"

namespace vl::audio {

// True when built with ALSA and the machine has a sound card.
bool AlsaAvailable();
Result<std::unique_ptr<Sink>, std::string> OpenAlsa(const std::string& pcmName, int sampleRate);

}  // namespace vl::audio
