#include "platform/audio/mp3_encoder.h"

#include <lame.h>

#include <memory>
#include <vector>

namespace vl::audio {
namespace {

// The delay of an MPEG audio decoder's synthesis filter bank, in samples.
constexpr int kDecoderDelay = 529;

struct LameCloser {
    void operator()(lame_global_flags* flags) const { lame_close(flags); }
};

}  // namespace

std::optional<EncodedMp3> EncodeMp3(std::span<const std::int16_t> samples, int sampleRate,
                                    int kilobitsPerSecond) {
    std::unique_ptr<lame_global_flags, LameCloser> lame(lame_init());
    if (!lame) return std::nullopt;
    lame_set_in_samplerate(lame.get(), sampleRate);
    lame_set_out_samplerate(lame.get(), sampleRate);
    lame_set_num_channels(lame.get(), 1);
    lame_set_mode(lame.get(), MONO);
    lame_set_brate(lame.get(), kilobitsPerSecond);
    lame_set_bWriteVbrTag(lame.get(), 0);
    lame_set_quality(lame.get(), 5);
    if (lame_init_params(lame.get()) < 0) return std::nullopt;

    EncodedMp3 out;
    out.sampleRate = sampleRate;
    // The size the encoder asks for: 1.25 times the samples plus 7200 bytes.
    std::vector<unsigned char> buffer(samples.size() * 5 / 4 + 7200);
    constexpr std::size_t kChunk = 8192;
    for (std::size_t at = 0; at < samples.size(); at += kChunk) {
        const int n = static_cast<int>(std::min(kChunk, samples.size() - at));
        // The encoder reads the buffers without changing them; its interface is not const.
        auto* pcm = const_cast<short*>(samples.data() + at);
        const int written = lame_encode_buffer(lame.get(), pcm, pcm, n, buffer.data(),
                                               static_cast<int>(buffer.size()));
        if (written < 0) return std::nullopt;
        out.bytes.append(reinterpret_cast<const char*>(buffer.data()), std::size_t(written));
    }
    const int flushed =
        lame_encode_flush(lame.get(), buffer.data(), static_cast<int>(buffer.size()));
    if (flushed < 0) return std::nullopt;
    out.bytes.append(reinterpret_cast<const char*>(buffer.data()), std::size_t(flushed));
    out.leadIn = lame_get_encoder_delay(lame.get()) + kDecoderDelay;
    return out;
}

}  // namespace vl::audio
