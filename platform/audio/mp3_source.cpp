/*
 * Pulls small pieces from the file through the decoder into pending_, from which Read hands
 * samples out; samples that Open decodes while looking for the rate stay there for the first Read.
 */
#include "platform/audio/mp3_source.h"

#include <algorithm>

namespace vl::audio {
namespace {

// Small reads: the decoder gets each frame as soon as its bytes are there.
constexpr std::size_t kReadSize = 512;

}  // namespace

Mp3Source::Mp3Source(std::shared_ptr<StreamFile> file)
    : file_(std::move(file)), decoder_(std::make_unique<Mp3Decoder>()) {}

// True means that bytes went in, not that samples came out, so the callers loop. A null file
// counts as one that has ended.
bool Mp3Source::DecodeMore() {
    if (ended_) return false;
    char bytes[kReadSize];
    const std::size_t n = file_ ? file_->Read(bytes) : 0;
    if (n == 0) {
        ended_ = true;
        return false;
    }
    decoder_->Feed(std::string_view(bytes, n));
    if (!decoder_->Decode(pending_)) {
        ended_ = true;
        return false;
    }
    return true;
}

bool Mp3Source::Open() {
    while (decoder_->SampleRate() == 0)
        if (!DecodeMore()) return false;
    return true;
}

std::size_t Mp3Source::Read(std::vector<std::int16_t>& out, std::size_t max) {
    while (pending_.size() - handedOut_ == 0 && !ended_)
        DecodeMore();
    const std::size_t n = std::min(max, pending_.size() - handedOut_);
    out.insert(out.end(), pending_.begin() + std::ptrdiff_t(handedOut_),
               pending_.begin() + std::ptrdiff_t(handedOut_ + n));
    handedOut_ += n;
    // Storage is reset only once used up: 1152 pending samples read 500 at a time give 500, 500
    // and 152, then both start afresh.
    if (handedOut_ == pending_.size()) {
        pending_.clear();
        handedOut_ = 0;
    }
    return n;
}

}  // namespace vl::audio
