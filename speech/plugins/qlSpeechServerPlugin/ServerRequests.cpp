#include "speech/plugins/qlSpeechServerPlugin/ServerRequests.h"

#include <cstdio>

#include "speech/common/AnsiNumber.h"
#include "speech/plugins/qlSpeechServerPlugin/ServerProtocolLog.h"
#include "speech/plugins/qlSpeechServerPlugin/SpeechForm.h"
#include "speech/plugins/qlSpeechServerPlugin/SpeechServerErrors.h"

namespace vl::speech {
namespace {

constexpr const char* kServerRoot = "/SpeechNAServer";
constexpr const char* kFormType = "Content-Type: application/x-www-form-urlencoded";
constexpr std::int32_t kReceiveTimeout = 30'000;

void LogRequest(std::string_view url) {
    ServerProtocolLog::Rule();
    ServerProtocolLog::Stamped("\t\tRequest >>>>>>");
    ServerProtocolLog::Line(url);
}

void LogResponse(std::string_view reply) {
    ServerProtocolLog::Stamped("\t\tResponse <<<<<<");
    ServerProtocolLog::Line(reply);
    ServerProtocolLog::Line("\r\n");
}

// Sends the request and reads its text reply: status 200, then every piece of the body as
// text up to its first zero byte.
HRESULT ExchangeText(ServerRequestKind kind, const http::RequestSpec& spec, std::string& reply) {
    http::Request request(spec);
    if (const auto failure = request.Send(); failure != http::Failure::None)
        return FailRequest(TransportFailureCode(kind, failure), http::Describe(failure));
    if (const int status = request.Status(); status != 200)
        return FailRequest(StatusFailureCode(status), "status " + std::to_string(status));
    reply.clear();
    for (;;) {
        std::size_t count = 0;
        if (const auto failure = request.Available(count); failure != http::Failure::None)
            return FailRequest(TransportFailureCode(kind, failure), http::Describe(failure));
        if (count == 0) return S_OK;
        std::string piece(count, '\0');
        piece.resize(request.Read(piece));
        reply += piece.substr(0, piece.find('\0'));
    }
}

}  // namespace

std::optional<ServerAddress> ParseServerAddress(std::string_view server) {
    const auto colon = server.find(':');
    if (colon == std::string_view::npos) return ServerAddress{std::string(server), 80};
    const std::int32_t port = AnsiToLong(server.substr(colon + 1));
    if (port < 0 || port > 65535) return std::nullopt;
    return ServerAddress{std::string(server.substr(0, colon)),
                         port == 0 ? std::uint16_t(80) : std::uint16_t(port)};
}

http::RequestSpec ServerRequestSpec(ServerRequestKind kind, const ServerAddress& address,
                                    std::string path, std::string body,
                                    const ServerTimeouts& timeouts) {
    http::RequestSpec spec{.verb = "POST",
                           .host = address.host,
                           .port = address.port,
                           .path = std::move(path),
                           .body = std::move(body),
                           .bypassCache = true,
                           .userAgent = std::string(kUserAgent)};
    const auto bounded = [](std::int32_t limit) {
        return http::Timeouts{limit, limit, limit, kReceiveTimeout};
    };
    switch (kind) {
        case ServerRequestKind::VoiceList:
            spec.path = std::string(kServerRoot) + "/user.html";
            spec.body = "query=getVoices";
            spec.headers = {kFormType};
            spec.timeouts = bounded(timeouts.voice);
            break;
        case ServerRequestKind::Speech:
            spec.path = std::string(kServerRoot) + "/index.html";
            spec.headers = {kFormType, "expect: 100-continue", "accept: */*"};
            spec.timeouts = bounded(timeouts.speech);
            break;
        case ServerRequestKind::BookmarkXml:
            spec.verb = "GET";
            spec.body.clear();
            spec.port = kMediaPort;
            break;
        case ServerRequestKind::Mp3Playback:
            spec.port = kMediaPort;
            spec.body.clear();
            spec.timeouts = bounded(timeouts.speech);
            break;
        case ServerRequestKind::Mp3Save:
            spec.port = kMediaPort;
            spec.body.clear();
            break;
    }
    return spec;
}

HRESULT TransportFailureCode(ServerRequestKind kind, http::Failure failure) {
    const bool textRequest =
        kind == ServerRequestKind::VoiceList || kind == ServerRequestKind::Speech;
    return textRequest && failure == http::Failure::Timeout ? kRequestTimedOut : kCannotConnect;
}

HRESULT StatusFailureCode(int status) {
    return status == 408 ? kRequestTimedOut : kCannotConnect;
}

HRESULT FailRequest(HRESULT code, std::string_view what) {
    char number[16];
    std::snprintf(number, sizeof number, "0x%08X", static_cast<unsigned>(code));
    ServerProtocolLog::Stamped("\t\tError <<<<<< " + std::string(number) + " " + std::string(what));
    return reportError(code);
}

HRESULT requestVoiceList(std::string_view server, std::int32_t voiceTimeout, std::string& reply) {
    LogRequest("http://" + std::string(server) + kServerRoot + "/user.html");
    const auto address = ParseServerAddress(server);
    if (!address) return FailRequest(kCannotConnect, "no such port");
    const auto spec =
        ServerRequestSpec(ServerRequestKind::VoiceList, *address, {}, {}, {.voice = voiceTimeout});
    if (const HRESULT hr = ExchangeText(ServerRequestKind::VoiceList, spec, reply); FAILED(hr))
        return hr;
    LogResponse(reply);
    return S_OK;
}

HRESULT requestSpeech(std::string_view server, std::string_view voiceName,
                      std::string_view speedText, std::string_view site, std::string_view wordsText,
                      std::int32_t speechTimeout, std::string& reply) {
    LogRequest("http://" + std::string(server) + kServerRoot + "/index.html");
    const auto address = ParseServerAddress(server);
    if (!address) return FailRequest(kCannotConnect, "no such port");
    const auto spec = ServerRequestSpec(ServerRequestKind::Speech, *address, {},
                                        BuildSpeechForm(voiceName, speedText, site, wordsText),
                                        {.speech = speechTimeout});
    if (const HRESULT hr = ExchangeText(ServerRequestKind::Speech, spec, reply); FAILED(hr))
        return hr;
    LogResponse(reply);
    const HRESULT serverError = CheckSpeechReply(reply);
    LogResponse(FAILED(serverError) ? std::string_view("Cannot connect.") : reply);
    if (FAILED(serverError)) return reportError(serverError);
    return S_OK;
}

HRESULT fetchBookmarkTimes(const HostAndPath& xml, std::vector<Bookmark>& bookmarks) {
    const std::string url = "http://" + xml.host + xml.path;
    ServerProtocolLog::Rule();
    ServerProtocolLog::Stamped("\t\tRequest >>>>>>");
    ServerProtocolLog::Line("Getting xml File ::\t\t" + url);
    ServerProtocolLog::Line("\r\n");
    const auto spec =
        ServerRequestSpec(ServerRequestKind::BookmarkXml, {xml.host, kMediaPort}, xml.path, {}, {});
    std::string document;
    if (const HRESULT hr = ExchangeText(ServerRequestKind::BookmarkXml, spec, document); FAILED(hr))
        return hr;
    LogResponse(document);
    ServerProtocolLog::Stamped("\t\tResponse <<<<<");
    ServerProtocolLog::Line("Finished downloading ::\t\t" + url);
    ServerProtocolLog::Line("\r\n");
    if (ParseBookmarks(document, bookmarks) != S_OK)
        return FailRequest(kInvalidResponse, "the bookmark XML cannot be read");
    return S_OK;
}

}  // namespace vl::speech
