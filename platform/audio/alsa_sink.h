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

// What a sink does with an output that does not open when it is made.
enum class WhenAbsent {
    Refuse,       // fails: a name the user gave that is no output now
    PlayUnheard,  // plays unheard, as for a card that is lost (the default device: no card yet)
};
// Plays at the speech's rate on the layer clock, however fast the output takes audio (an output
// that is a file or nothing takes it at once), and counts a sample played only once the output
// has played it too.
//
// Without its output the sink plays on at the same pace into nothing, as the null device does, so
// that what waits for the played clock (word and end events) still comes: after the card was lost
// (pulled out), while another opener holds it (busy: an open never waits for it), and, with
// PlayUnheard, while it does not open at all. It opens the output again when a sound starts (the
// first after a silence, a stop or a pause), without waiting, and uses it from there. The
// debugger output is told once of each loss, once each time it is found busy and once each time
// it is there again, however often it is looked for in between.
Result<std::unique_ptr<Sink>, std::string> OpenAlsa(const std::string& pcmName, int sampleRate,
                                                    WhenAbsent whenAbsent);

}  // namespace vl::audio
