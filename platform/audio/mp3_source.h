// The audio library's sample source over an MP3 stream: samples decoded (libmpg123) from a
// program-supplied StreamFile as they are asked for, so that playback can start while the
// stream is still arriving. 16-bit mono at the stream's own sample rate.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/mp3_decoder.h"
#include "platform/audio/stream_file.h"

namespace vl::audio {

class Mp3Source {
public:
    explicit Mp3Source(std::shared_ptr<StreamFile> file);

    // Reads until the first frame has been decoded; false when the stream ends first or is no
    // MP3. Waits as the file's reads wait.
    bool Open();
    int SampleRate() const { return decoder_ ? decoder_->SampleRate() : 0; }

    // Appends up to `max` samples to `out` (fewer only at the end); answers how many.
    std::size_t Read(std::vector<std::int16_t>& out, std::size_t max);
    bool Ended() const { return ended_ && pending_.empty(); }

private:
    bool DecodeMore();

    std::shared_ptr<StreamFile> file_;
    std::unique_ptr<Mp3Decoder> decoder_;
    std::vector<std::int16_t> pending_;  // decoded, not yet handed out
    std::size_t handedOut_ = 0;          // of pending_
    bool ended_ = false;
};

}  // namespace vl::audio
