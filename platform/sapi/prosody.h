// From the voice's prosody units to the synthesiser's.
#pragma once

#include "platform/sapi/speech_xml.h"
#include "platform/synth/request.h"

namespace vl::sapi {

// Rate 0 is the synthesiser's usual 175 words a minute; each step of 10 triples or thirds it (then
// clamped by the synthesiser). Pitch moves 5 of its 100 steps per unit around the middle; volume
// 100 is the synthesiser's normal volume.
synth::Prosody ToSynthProsody(const SapiProsody& prosody);

}  // namespace vl::sapi
