// The few calls of libespeak-ng that the speech service makes. libespeak-ng keeps one global
// state per process, so only the service's worker thread calls these (after Initialize).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/synth/request.h"
#include "platform/synth/voices.h"

namespace vl::synth::espeak {

struct WordStart {
    int textPosition;      // 1-based code point in the text
    std::uint64_t sample;  // from the start of the text's audio
};

// The sample rate, or 0 with `error` filled when the synthesiser or its data is missing.
int Initialize(std::string* error);
std::vector<VoiceInfo> ListVoices();
std::vector<VariantInfo> ListVariants();
bool SetVoice(const std::string& name);
void SetProsody(const Prosody& prosody);

// Receives each buffer of audio with the word starts reported with it; false stops synthesis.
using ChunkFn = std::function<bool(std::span<const std::int16_t>, const std::vector<WordStart>&)>;
// Synthesises on the calling thread; false when stopped by `chunk` or refused.
bool Synthesize(const std::string& utf8, const ChunkFn& chunk);

}  // namespace vl::synth::espeak
