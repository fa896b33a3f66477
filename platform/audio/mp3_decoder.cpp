/*
 * Turns MP3 bytes into 16-bit mono samples through one libmpg123 feed handle per decoder. The
 * constructor fixes the output format, Feed queues bytes in the handle, and Decode drains it until
 * the library asks for more. Once failed_ is set, Feed and Decode return at once, so a null handle
 * is not touched. DecodeMp3 runs the same steps over one complete buffer.
 */
#include "platform/audio/mp3_decoder.h"

#include <mpg123.h>

#include <mutex>

namespace vl::audio {

struct Mp3Decoder::Handle {
    mpg123_handle* h = nullptr;
    ~Handle() {
        if (h) mpg123_delete(h);
    }
};

Mp3Decoder::Mp3Decoder() : handle_(std::make_unique<Handle>()) {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
    int error = MPG123_OK;
    handle_->h = mpg123_new(nullptr, &error);
    mpg123_handle* h = handle_->h;
    if (!h) {
        failed_ = true;
        return;
    }
    // Without read-ahead a frame is decoded as soon as its own bytes are there, not only once
    // the next frame's header has confirmed it: playback starts after one frame of data.
    mpg123_param(h, MPG123_FLAGS, MPG123_MONO_MIX | MPG123_QUIET | MPG123_NO_READAHEAD, 0.0);
    // Every rate the decoder knows, always mono 16-bit.
    mpg123_format_none(h);
    const long* rates = nullptr;
    std::size_t count = 0;
    mpg123_rates(&rates, &count);
    for (std::size_t i = 0; i < count; ++i)
        mpg123_format(h, rates[i], MPG123_MONO, MPG123_ENC_SIGNED_16);
    if (mpg123_open_feed(h) != MPG123_OK) failed_ = true;
}

// Defaulted here, where Handle is a complete type, as unique_ptr needs in order to delete it.
Mp3Decoder::~Mp3Decoder() = default;

void Mp3Decoder::Feed(std::string_view bytes) {
    if (failed_ || bytes.empty()) return;
    if (mpg123_feed(handle_->h, reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size()) != MPG123_OK)
        failed_ = true;
}

bool Mp3Decoder::Decode(std::vector<std::int16_t>& out) {
    if (failed_) return false;
    std::int16_t buffer[4096];
    for (;;) {
        std::size_t done = 0;
        const int result =
            mpg123_read(handle_->h, reinterpret_cast<unsigned char*>(buffer), sizeof buffer, &done);
        // `done` counts bytes, so 2304 bytes are 1152 samples. They are appended before the result
        // is looked at, because a call may give samples along with a code other than MPG123_OK.
        out.insert(out.end(), buffer, buffer + done / sizeof(std::int16_t));
        if (result == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0, encoding = 0;
            mpg123_getformat(handle_->h, &rate, &channels, &encoding);
            sampleRate_ = static_cast<int>(rate);
            continue;
        }
        if (result == MPG123_OK) continue;
        if (result == MPG123_NEED_MORE || result == MPG123_DONE) return true;
        failed_ = true;
        return false;
    }
}

std::optional<DecodedMp3> DecodeMp3(std::string_view bytes) {
    Mp3Decoder decoder;
    decoder.Feed(bytes);
    DecodedMp3 decoded;
    // Empty input gets through Decode without an error, so the rate still being 0 is what tells
    // that no frame was found.
    if (!decoder.Decode(decoded.samples) || decoder.SampleRate() == 0) return std::nullopt;
    decoded.sampleRate = decoder.SampleRate();
    return decoded;
}

}  // namespace vl::audio
