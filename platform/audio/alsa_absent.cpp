// Built in place of alsa_sink.cpp where ALSA's development files are missing.
#include "platform/audio/alsa_sink.h"

namespace vl::audio {

bool AlsaAvailable() {
    return false;
}

Result<std::unique_ptr<Sink>, std::string> OpenAlsa(const std::string&, int) {
    return Failure(std::string("this build has no ALSA support"));
}

}  // namespace vl::audio
