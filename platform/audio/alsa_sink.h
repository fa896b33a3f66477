// The sound card through ALSA: the card ALSA's configuration makes its default output, or any
// output it names ("hw:0", a sound server's, a file it defines).
#pragma once

#include <memory>
#include <string>

#include "platform/audio/sink.h"
#include "platform/base/result.h"

namespace vl::audio {

// True when ALSA's default output opens: a sound card, or an output the user's ALSA configuration
// defines in its place.
bool AlsaAvailable();
// Plays at the speech's own rate on the layer clock, however fast the output takes audio (an
// output that is a file or nothing takes it at once), and counts a sample played only once the
// output has played it too.
Result<std::unique_ptr<Sink>, std::string> OpenAlsa(const std::string& pcmName, int sampleRate);

}  // namespace vl::audio
