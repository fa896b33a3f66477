/*
 * Maps pitch and volume linearly but rate exponentially: rate 10 gives 525, rate -10 gives 58.
 */
#include "platform/sapi/prosody.h"

#include <cmath>

namespace vl::sapi {

synth::Prosody ToSynthProsody(const SapiProsody& p) {
    synth::Prosody out;
    out.rate = static_cast<int>(std::lround(175.0 * std::pow(3.0, p.rate / 10.0)));
    out.pitch = 50 + 5 * p.pitch;
    out.volume = p.volume;
    return out;
}

}  // namespace vl::sapi
