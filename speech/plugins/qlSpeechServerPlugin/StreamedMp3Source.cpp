#include "speech/plugins/qlSpeechServerPlugin/StreamedMp3Source.h"

#include "platform/http/url.h"
#include "speech/plugins/qlSpeechServerPlugin/ServerProtocolLog.h"
#include "speech/plugins/qlSpeechServerPlugin/ServerRequests.h"

namespace vl::speech {
namespace {

// How long a read waits for bytes that have not come: the download's own receive time-out.
constexpr win::Millis kUnderrunWait{30'000};

}  // namespace

StreamedMp3Source::~StreamedMp3Source() {
    CancelDownload();
    if (reader_.joinable()) reader_.join();
}

bool StreamedMp3Source::open(const std::string& url, std::int32_t speechTimeout) {
    const auto parts = http::CrackUrl(url);
    ServerProtocolLog::Rule();
    ServerProtocolLog::Stamped("\t\tRequest >>>>>>");
    ServerProtocolLog::Line(url);
    if (!parts) {
        buffer_.Finish();
        return false;
    }
    {
        std::lock_guard lock(requestMutex_);
        request_ = std::make_unique<http::Request>(
            ServerRequestSpec(ServerRequestKind::Mp3Playback, {parts->host, kMediaPort},
                              parts->path, {}, {.speech = speechTimeout}));
        // A cancel that came before the request existed still holds.
        if (buffer_.Cancelled()) request_->Cancel();
    }
    const auto failure = request_->Send();
    if (failure != http::Failure::None || request_->Status() != 200) {
        buffer_.Finish();
        return false;
    }
    if (const auto length = request_->Header("Content-Length"))
        expectedLength_ = std::strtoull(length->c_str(), nullptr, 10);
    reader_ = std::thread([this] { ReadBody(); });
    return true;
}

void StreamedMp3Source::ReadBody() {
    for (;;) {
        std::size_t count = 0;
        if (request_->Available(count) != http::Failure::None || count == 0) break;
        std::string piece(count, '\0');
        piece.resize(request_->Read(piece));
        if (buffer_.Cancelled()) break;
        buffer_.Append(piece);
    }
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
    buffer_.WaitForSize(SIZE_MAX, std::nullopt);
}

}  // namespace vl::speech
