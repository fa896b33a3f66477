// The MP3 of one playback as the audio library reads it: a download (POST on port 80) whose
// bytes a reader thread appends to a growing buffer while the decoder reads them. A read that
// overtakes the download waits for the bytes (at most the receive time-out), so a slow network
// pauses the sound instead of ending it; the download-cancel flag ends every wait at once.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/audio/growing_buffer.h"
#include "platform/audio/stream_file.h"
#include "platform/http/request.h"
#include "speech/plugins/qlSpeechServerPlugin/ServerReplies.h"

namespace vl::speech {

class StreamedMp3Source final : public audio::StreamFile {
public:
    StreamedMp3Source() = default;
    ~StreamedMp3Source() override;  // cancels the download and waits for its reader

    // openMp3Stream: POSTs for the MP3 at `url` (always port 80) with the speech time-out and
    // waits for the reply's head; a status other than 200, a length above `limit` or any failure
    // answers false (logged). On success the reader thread goes on downloading, up to `limit`
    // bytes and the request's deadline; the download then ends, with a log line, and the sound
    // plays what came. Called once per source.
    bool open(const std::string& url, std::int32_t speechTimeout, std::size_t limit);

    std::size_t Read(std::span<char> buffer) override;
    // From the start, the position, or the end of what has been downloaded so far; a target
    // outside that sets the position to 0 and fails, as does any seek once cancelled.
    bool Seek(std::int64_t offset, SeekFrom from) override;
    std::int64_t Tell() const override { return position_; }

    // The download-cancel flag: the reader stops and every read answers 0 from now on.
    void CancelDownload();
    bool Cancelled() const { return buffer_.Cancelled(); }
    std::size_t Downloaded() const { return buffer_.Size(); }
    std::optional<std::uint64_t> ExpectedLength() const { return expectedLength_; }
    // Waits until the download has ended (for tests and benchmarks).
    void WaitForDownload() const;

private:
    void ReadBody();

    audio::GrowingBuffer buffer_;
    std::mutex requestMutex_;  // request_ is set on one thread and cancelled from another
    std::unique_ptr<http::Request> request_;
    std::optional<std::uint64_t> expectedLength_;
    std::size_t limit_ = 0;
    std::int64_t position_ = 0;  // of the decoder, which reads on one thread
    std::thread reader_;
};

}  // namespace vl::speech
