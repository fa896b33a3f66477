// MP3 encoding (libmp3lame) of the layer's 16-bit mono audio: what a speech server does with its
// voices' audio before it sends it. Not used by the system's components; the test speech server
// and the benchmarks make their MP3 files with it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vl::audio {

struct EncodedMp3 {
    std::string bytes;
    int sampleRate = 0;
    // Samples of silence the encoder and a decoder put before the audio: a sample at position p
    // of the input is heard at p + leadIn of the decoded stream.
    int leadIn = 0;
};

// Constant bit rate, no information frame; nullopt when the encoder refuses the rate.
std::optional<EncodedMp3> EncodeMp3(std::span<const std::int16_t> samples, int sampleRate,
                                    int kilobitsPerSecond = 32);

}  // namespace vl::audio
