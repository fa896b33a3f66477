// MP3 decoding (libmpg123) into the layer's 16-bit mono audio, fed piece by piece as the bytes
// arrive. Stereo streams are mixed down; the stream's own sample rate is kept.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace vl::audio {

class Mp3Decoder {
public:
    Mp3Decoder();
    ~Mp3Decoder();
    Mp3Decoder(const Mp3Decoder&) = delete;
    Mp3Decoder& operator=(const Mp3Decoder&) = delete;

    // Hands the decoder more of the stream.
    void Feed(std::string_view bytes);
    // Appends to `out` every sample the bytes fed so far make; false when the stream cannot be
    // decoded (then nothing more comes of it).
    bool Decode(std::vector<std::int16_t>& out);
    // 0 until the first frame has been decoded.
    int SampleRate() const { return sampleRate_; }
    bool Failed() const { return failed_; }

private:
    struct Handle;
    std::unique_ptr<Handle> handle_;
    int sampleRate_ = 0;
    bool failed_ = false;
};

struct DecodedMp3 {
    std::vector<std::int16_t> samples;
    int sampleRate = 0;
};
// A whole stream at once; nullopt when it holds no decodable frame.
std::optional<DecodedMp3> DecodeMp3(std::string_view bytes);

}  // namespace vl::audio
