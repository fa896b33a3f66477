/*
 * Builds the speech server's HTTP requests, carries out those with a text reply and turns their
 * failures into result codes. A call logs its start, gets its request from ServerRequestSpec and
 * hands it to ExchangeText, which sends it and collects the body within a size limit; the speech
 * reply and the bookmark XML then go to the parsers. The MP3 kinds get their request and limits
 * here but are not sent here. Failures pass through FailRequest, which logs and raises them, so
 * callers pass the code on without reporting it again. The functions keep no state between calls.
 */
#include "speech/plugins/qlSpeechServerPlugin/ServerRequests.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/base/try.h"
#include "speech/common/AnsiNumber.h"
#include "speech/plugins/qlSpeechServerPlugin/ServerProtocolLog.h"
#include "speech/plugins/qlSpeechServerPlugin/SpeechForm.h"
#include "speech/plugins/qlSpeechServerPlugin/SpeechServerErrors.h"

namespace vl::speech {
namespace {

constexpr const char* kServerRoot = "/SpeechNAServer";
constexpr const char* kFormType = "Content-Type: application/x-www-form-urlencoded";
constexpr std::int32_t kReceiveTimeout = 30'000;
// The time-outs of the media requests that the protocol leaves at the library's defaults.
constexpr http::Timeouts kDefaultTimeouts{};
// The configuration's own values, for a setting of 0 or less (which would wait for ever).
constexpr ServerTimeouts kConfiguredDefaults{};
// The slowest rate at which a media reply of the largest size still arrives in time, bytes a
// second.
constexpr std::int64_t kSlowestMediaRate = 16 * 1024;

// The MP3 the server can make of one byte of text at most: its slowest speech, a second a byte
// (numbers of seven digits at 80 words a minute, the slowest rate, take about 0.9 s a byte), at
// the highest bit rate of MP3 (320 kbit/s, 40,000 bytes a second).
constexpr std::size_t kSlowestSpeechMsPerTextByte = 1000;
constexpr std::size_t kHighestMp3BytesPerSecond = 40'000;
// Comes to 1000 * 40,000 / 1000 = 40,000 bytes of MP3 for a byte of text.
constexpr std::size_t kMp3BytesPerTextByte =
    kSlowestSpeechMsPerTextByte * kHighestMp3BytesPerSecond / 1000;

std::int32_t OrDefault(std::int32_t setting, std::int32_t fallback) {
    return setting > 0 ? setting : fallback;
}

void LogResponse(std::string_view reply) {
    ServerProtocolLog::Stamped("\t\tResponse <<<<<<");
    ServerProtocolLog::Line(reply);
    ServerProtocolLog::Line("\r\n");
}

// Sends the request and reads its text reply: status 200, then every piece of the body as
// text up to its first zero byte, at most `limit` bytes in all.
HRESULT ExchangeText(ServerRequestKind kind, const http::RequestSpec& spec, std::size_t limit,
                     std::string& reply) {
    http::Request request(spec);
    if (const auto failure = request.Send(); failure != http::Failure::None)
        return FailRequest(TransportFailureCode(kind, failure), http::Describe(failure));
    if (const int status = request.Status(); status != 200)
        return FailRequest(StatusFailureCode(status), "status " + std::to_string(status));
    // A declared length over the limit is refused before any of the body is read. A reply without
    // that header passes here and is held by the running count below.
    if (const auto tooLong = ExceedsLimit(request, limit))
        return FailRequest(kInvalidResponse, *tooLong);
    reply.clear();
    std::size_t received = 0;
    for (;;) {
        std::size_t count = 0;
        if (const auto failure = request.Available(count); failure != http::Failure::None)
            return FailRequest(TransportFailureCode(kind, failure), http::Describe(failure));
        // Nothing more available is the normal end of the body, so an empty reply is a success
        // with empty text.
        if (count == 0) return S_OK;
        // Compared with what is left of the limit, since adding count to received could overflow.
        // It also comes before the buffer is allocated, so the server cannot make it larger than
        // the limit.
        if (count > limit - received)
            return FailRequest(kInvalidResponse,
                               "the reply is longer than " + std::to_string(limit) + " bytes");
        std::string piece(count, '\0');
        // The piece is cut to what Read delivered, so that unfilled zero bytes are not counted as
        // received.
        piece.resize(request.Read(piece));
        // Counts the whole piece, including what is dropped after a zero byte, so the limit holds
        // for the bytes transferred and not just for the text kept.
        received += piece.size();
        reply += piece.substr(0, piece.find('\0'));
    }
}

}  // namespace

std::optional<ServerAddress> ParseServerAddress(std::string_view server) {
    const auto colon = server.find(':');
    if (colon == std::string_view::npos) return ServerAddress{std::string(server), 80};
    // "tts:8080" gives port 8080, while "tts" and "tts:0" both give 80. The range is checked
    // before the cast to 16 bits, which would turn 65537 into port 1.
    const std::int32_t port = AnsiToLong(server.substr(colon + 1));
    if (port < 0 || port > 65535) return std::nullopt;
    return ServerAddress{std::string(server.substr(0, colon)),
                         port == 0 ? std::uint16_t(80) : std::uint16_t(port)};
}

std::size_t BookmarkXmlLimit(std::size_t words) {
    // 100 words give 65,536 + 102,400 = 167,936 bytes. The cap on words keeps the product below
    // half of SIZE_MAX, so the sum cannot wrap round to a small limit.
    return (64 << 10) + std::min<std::size_t>(words, SIZE_MAX >> 11) * 1024;
}

std::size_t Mp3Limit(std::size_t textBytes) {
    // 100 bytes of text give 1,048,576 + 4,000,000 bytes. The factor of 40,000 is below 2^16, so
    // capping the text at SIZE_MAX >> 16 keeps the product and the sum from wrapping; a larger
    // factor would need a larger shift.
    return (1 << 20) + std::min<std::size_t>(textBytes, SIZE_MAX >> 16) * kMp3BytesPerTextByte;
}

std::int32_t MediaDeadline(std::int32_t speechTimeout, std::size_t replyLimit) {
    // A limit of 1 MiB takes 1,048,576 * 1000 / 16,384 = 64,000 ms, which with a speech time-out
    // of 6000 makes 70,000. The arithmetic is in 64 bits because the product exceeds 32 bits even
    // for small limits, and the result is capped to fit the return type.
    const std::int64_t transfer =
        std::int64_t(std::min<std::size_t>(replyLimit, INT32_MAX)) * 1000 / kSlowestMediaRate;
    return std::int32_t(std::min<std::int64_t>(
        OrDefault(speechTimeout, kConfiguredDefaults.speech) + transfer, INT32_MAX));
}

http::RequestSpec ServerRequestSpec(ServerRequestKind kind, const ServerAddress& address,
                                    std::string path, std::string body,
                                    const ServerTimeouts& timeouts) {
    // The common form of a request; the switch below changes what differs for each kind. What a
    // case does not set stays, so the MP3 kinds go out as POST with an empty body.
    http::RequestSpec spec{.verb = "POST",
                           .host = address.host,
                           .port = address.port,
                           .path = std::move(path),
                           .body = std::move(body),
                           .bypassCache = true,
                           .userAgent = std::string(kUserAgent)};
    // The setting fills the first three limits and the last stays at 30 s. It is passed as it
    // stands, even when 0 or less, so each case must also set a total, for which OrDefault gives a
    // positive value.
    const auto bounded = [](std::int32_t limit) {
        return http::Timeouts{limit, limit, limit, kReceiveTimeout};
    };
    // The whole exchange within its time-out setting: a reply that trickles holds its caller no
    // longer than one that never comes. A media reply may take the time its size limit takes
    // at the slowest rate on top.
    const std::int32_t media = MediaDeadline(timeouts.speech, timeouts.replyLimit);
    switch (kind) {
        case ServerRequestKind::VoiceList:
            spec.path = std::string(kServerRoot) + "/user.html";
            spec.body = "query=getVoices";
            spec.headers = {kFormType};
            spec.timeouts = bounded(timeouts.voice);
            spec.timeouts.total = OrDefault(timeouts.voice, kConfiguredDefaults.voice);
            break;
        case ServerRequestKind::Speech:
            spec.path = std::string(kServerRoot) + "/index.html";
            spec.headers = {kFormType, "expect: 100-continue", "accept: */*"};
            spec.timeouts = bounded(timeouts.speech);
            spec.timeouts.total = OrDefault(timeouts.speech, kConfiguredDefaults.speech);
            break;
        case ServerRequestKind::BookmarkXml:
            spec.verb = "GET";
            spec.body.clear();
            // Replaces the port of the address passed in, whatever it was; the MP3 kinds do the
            // same.
            spec.port = kMediaPort;
            spec.timeouts = kDefaultTimeouts;
            spec.timeouts.total = media;
            break;
        case ServerRequestKind::Mp3Playback:
            spec.port = kMediaPort;
            spec.body.clear();
            spec.timeouts = bounded(timeouts.speech);
            spec.timeouts.total = media;
            break;
        case ServerRequestKind::Mp3Save:
            spec.port = kMediaPort;
            spec.body.clear();
            spec.timeouts = kDefaultTimeouts;
            spec.timeouts.total = media;
            break;
    }
    return spec;
}

HRESULT TransportFailureCode(ServerRequestKind kind, http::Failure failure) {
    const bool textRequest =
        kind == ServerRequestKind::VoiceList || kind == ServerRequestKind::Speech;
    // Only the two text requests tell a time-out apart; for the bookmark XML and the MP3 it counts
    // as kCannotConnect like other transport failures.
    return textRequest && failure == http::Failure::Timeout ? kRequestTimedOut : kCannotConnect;
}

HRESULT StatusFailureCode(int status) {
    return status == 408 ? kRequestTimedOut : kCannotConnect;
}

HRESULT FailRequest(HRESULT code, std::string_view what) {
    // "0x", eight hex digits and the closing zero take 11 of the 16 characters. The cast to
    // unsigned suits %X, since an HRESULT is signed.
    char number[16];
    std::snprintf(number, sizeof number, "0x%08X", static_cast<unsigned>(code));
    ServerProtocolLog::Stamped("\t\tError <<<<<< " + std::string(number) + " " + std::string(what));
    return reportError(code);
}

void LogRequestStart(std::string_view url) {
    ServerProtocolLog::Rule();
    ServerProtocolLog::Stamped("\t\tRequest >>>>>>");
    ServerProtocolLog::Line(url);
}

std::optional<std::string> ExceedsLimit(const http::Request& reply, std::size_t limit) {
    const auto header = reply.Header("Content-Length");
    if (!header) return std::nullopt;
    // strtoull sets errno on overflow but does not clear it on success, so an old value would make
    // a good length look too long. A length too big for the type counts as over the limit; a
    // header that is no number reads as 0 and passes.
    errno = 0;
    const unsigned long long length = std::strtoull(header->c_str(), nullptr, 10);
    if (errno == 0 && length <= limit) return std::nullopt;
    return "the reply would be " + *header + " bytes, more than " + std::to_string(limit);
}

HRESULT requestVoiceList(std::string_view server, std::int32_t voiceTimeout, std::string& reply) {
    // Logged before the address is parsed, so that a refused port also has its request in the log.
    LogRequestStart("http://" + std::string(server) + kServerRoot + "/user.html");
    const auto address = ParseServerAddress(server);
    if (!address) return FailRequest(kCannotConnect, "no such port");
    const auto spec =
        ServerRequestSpec(ServerRequestKind::VoiceList, *address, {}, {}, {.voice = voiceTimeout});
    // ExchangeText has already logged and raised the failure, so its code is just handed on.
    VL_RETURN_IF_FAILED(ExchangeText(ServerRequestKind::VoiceList, spec, kTextReplyLimit, reply));
    LogResponse(reply);
    return S_OK;
}

HRESULT requestSpeech(std::string_view server, std::string_view voiceName,
                      std::string_view speedText, std::string_view site, std::string_view wordsText,
                      std::int32_t speechTimeout, std::string& reply) {
    LogRequestStart("http://" + std::string(server) + kServerRoot + "/index.html");
    const auto address = ParseServerAddress(server);
    if (!address) return FailRequest(kCannotConnect, "no such port");
    const auto spec = ServerRequestSpec(ServerRequestKind::Speech, *address, {},
                                        BuildSpeechForm(voiceName, speedText, site, wordsText),
                                        {.speech = speechTimeout});
    VL_RETURN_IF_FAILED(ExchangeText(ServerRequestKind::Speech, spec, kTextReplyLimit, reply));
    LogResponse(reply);
    // The server reports its own errors as text with status 200, so a successful exchange can
    // still be a failed request.
    const HRESULT serverError = CheckSpeechReply(reply);
    LogResponse(FAILED(serverError) ? std::string_view("Cannot connect.") : reply);
    // Uses reportError and not FailRequest, so no separate error entry is written; the log already
    // holds the reply.
    if (FAILED(serverError)) return reportError(serverError);
    return S_OK;
}

HRESULT fetchBookmarkTimes(const HostAndPath& xml, std::size_t words, std::int32_t speechTimeout,
                           std::vector<Bookmark>& bookmarks) {
    const std::string url = "http://" + xml.host + xml.path;
    ServerProtocolLog::Rule();
    ServerProtocolLog::Stamped("\t\tRequest >>>>>>");
    ServerProtocolLog::Line("Getting xml File ::\t\t" + url);
    ServerProtocolLog::Line("\r\n");
    // The same limit bounds the download and, as replyLimit, sets its deadline, so the two must
    // stay equal. For 100 words it is 167,936 bytes, which adds 10,250 ms to the speech time-out.
    const std::size_t limit = BookmarkXmlLimit(words);
    const auto spec =
        ServerRequestSpec(ServerRequestKind::BookmarkXml, {xml.host, kMediaPort}, xml.path, {},
                          {.speech = speechTimeout, .replyLimit = limit});
    std::string document;
    // On failure the caller's bookmarks stay as they were; they are replaced only once the whole
    // document has arrived.
    if (const HRESULT hr = ExchangeText(ServerRequestKind::BookmarkXml, spec, limit, document);
        FAILED(hr))
        return hr;
    LogResponse(document);
    ServerProtocolLog::Stamped("\t\tResponse <<<<<");
    ServerProtocolLog::Line("Finished downloading ::\t\t" + url);
    ServerProtocolLog::Line("\r\n");
    // A document that is partly broken still gives the times it has: the words are spoken, and
    // those without a time have no event.
    std::size_t unreadable = 0;
    // Marks of other sessions or with words out of range are still in this list;
    // RemoveForeignMarks is the step that takes them out.
    bookmarks = ParseBookmarks(document, &unreadable);
    if (unreadable > 0)
        ServerProtocolLog::Stamped("\t\tUnreadable <<<<<< " + std::to_string(unreadable) +
                                   " bookmark elements passed over");
    return S_OK;
}

}  // namespace vl::speech
