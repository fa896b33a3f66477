/*
 * Feeds an MP3 to the decoder while it is still being downloaded. open sends the request and
 * starts a reader thread, whose ReadBody appends to buffer_; Read and Seek work on the same buffer
 * from the decoder's side. Finish marks that no more bytes will come, and Cancel ends the waits
 * early.
 */
#include "speech/plugins/qlSpeechServerPlugin/StreamedMp3Source.h"

#include <algorithm>

#include "platform/http/url.h"
#include "speech/plugins/qlSpeechServerPlugin/ServerProtocolLog.h"
#include "speech/plugins/qlSpeechServerPlugin/ServerRequests.h"

namespace vl::speech {
namespace {

// How long a read waits for bytes that have not come: the download's own receive time-out.
constexpr win::Millis kUnderrunWait{30'000};

}  // namespace

StreamedMp3Source::~StreamedMp3Source() {
    // Cancelling first makes ReadBody leave its loop; the join alone would wait for the rest of
    // the download. After a failed open there is no thread to join.
    CancelDownload();
    if (reader_.joinable()) reader_.join();
}

bool StreamedMp3Source::open(const std::string& url, std::int32_t speechTimeout,
                             std::size_t limit) {
    const auto parts = http::CrackUrl(url);
    LogRequestStart(url);
    // Finishing the buffer on failure keeps a later read from waiting for bytes that never come.
    const auto fail = [&](std::string_view why) {
        ServerProtocolLog::Stamped("\t\tError <<<<<< the MP3 stream cannot be opened: " +
                                   std::string(why));
        buffer_.Finish();
        return false;
    };
    if (!parts) return fail("no address");
    limit_ = limit;
    {
        // CancelDownload sets the flag and then takes this mutex. So either it finds the request
        // here, or the check below finds its flag, and no cancel is lost.
        std::lock_guard lock(requestMutex_);
        request_ = std::make_unique<http::Request>(
            ServerRequestSpec(ServerRequestKind::Mp3Playback, {parts->host, kMediaPort},
                              parts->path, {}, {.speech = speechTimeout, .replyLimit = limit}));
        // A cancel that came before the request existed still holds.
        if (buffer_.Cancelled()) request_->Cancel();
    }
    // Sent outside the lock, so that another thread can cancel it meanwhile.
    if (const auto failure = request_->Send(); failure != http::Failure::None)
        return fail(http::Describe(failure));
    if (const int status = request_->Status(); status != 200)
        return fail("status " + std::to_string(status));
    if (const auto tooLong = ExceedsLimit(*request_, limit)) return fail(*tooLong);
    if (const auto length = request_->Header("Content-Length"))
        expectedLength_ = std::strtoull(length->c_str(), nullptr, 10);
    // Started last, because ReadBody uses limit_ and request_ without a lock.
    reader_ = std::thread([this] { ReadBody(); });
    return true;
}

void StreamedMp3Source::ReadBody() {
    for (;;) {
        std::size_t count = 0;
        if (const auto failure = request_->Available(count); failure != http::Failure::None) {
            if (failure != http::Failure::Cancelled)
                ServerProtocolLog::Stamped("\t\tError <<<<<< the MP3 download ended: " +
                                           std::string(http::Describe(failure)));
            break;
        }
        if (count == 0) break;
        // What fits within the limit is played; the rest is not fetched.
        const std::size_t room = limit_ - buffer_.Size();
        // With a limit of 1000, 900 bytes held and 300 available, room is 100: those 100 are
        // appended and the download ends.
        std::string piece(std::min(count, room), '\0');
        // Cut to what was really read, so that no filler zeros reach the decoder.
        piece.resize(request_->Read(piece));
        if (buffer_.Cancelled()) break;
        buffer_.Append(piece);
        if (count > room) {
            ServerProtocolLog::Stamped("\t\tError <<<<<< the MP3 is longer than " +
                                       std::to_string(limit_) + " bytes: the rest is not played");
            request_->Cancel();
            break;
        }
    }
    // Each way out of the loop passes here, which releases a read still waiting.
    buffer_.Finish();
}

std::size_t StreamedMp3Source::Read(std::span<char> buffer) {
    const std::size_t n =
        buffer_.ReadAt(std::size_t(position_), buffer, win::DeadlineAfter(kUnderrunWait));
    position_ += std::int64_t(n);
    return n;
}

bool StreamedMp3Source::Seek(std::int64_t offset, SeekFrom from) {
    if (buffer_.Cancelled()) return false;
    const auto length = std::int64_t(buffer_.Size());
    const std::int64_t target = from == SeekFrom::Begin     ? offset
                                : from == SeekFrom::Current ? position_ + offset
                                                            : length + offset;
    // With 1000 bytes held and the position at 200, moving on by 900 gives 1100 and fails, while
    // the end itself, 1000, is allowed.
    if (target < 0 || target > length) {
        position_ = 0;
        return false;
    }
    position_ = target;
    return true;
}

void StreamedMp3Source::CancelDownload() {
    buffer_.Cancel();
    std::lock_guard lock(requestMutex_);
    if (request_) request_->Cancel();
}

void StreamedMp3Source::WaitForDownload() const {
    // No download reaches this size, so only its end or a cancel ends the wait.
    buffer_.WaitForSize(SIZE_MAX, std::nullopt);
}

}  // namespace vl::speech
