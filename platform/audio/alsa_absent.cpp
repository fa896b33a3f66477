// Built in place of alsa_sink.cpp where ALSA's development files are missing.
#include "platform/audio/alsa_sink.h"

namespace vl::audio {

bool AlsaAvailable() {
    return false;
}

std::unique_ptr<Sink> OpenAlsa(const std::string&, int, std::string* error) {
    if (error) *error = "this build has no ALSA support";
    return nullptr;
}

}  // namespace vl::audio
