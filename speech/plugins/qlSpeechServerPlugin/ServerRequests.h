// The speech-server protocol on the wire: the five requests (voice list, speech, bookmark XML,
// MP3 for playback, MP3 for saving), their verbs, paths, headers, bodies and time-outs, and how
// the three text replies are read. Every request is plain HTTP with the user agent
// "Vocaline 6.0" and the cache bypassed; the bookmark XML and the MP3 are always fetched on
// port 80 of the hosts that the speech reply names.
//
// A failure is logged, raised as an error object on the calling thread (reportError) and
// answered as its code: kRequestTimedOut when a voice-list or speech exchange times out or the
// server answers 408, kInvalidResponse for a reply longer than it can reasonably be, and
// kCannotConnect for every other failure.
//
// Every reply is bounded: by a size (the text replies a few MB, the bookmark XML in proportion
// to the words, the MP3 in proportion to the text) and by a deadline for the whole exchange
// (http::Timeouts::total) that its time-out setting gives: the voice list within the voice
// time-out, the speech request within the speech time-out, the bookmark XML and the MP3 within
// the speech time-out and the time their size limit takes at 16 KiB/s. A server that answers
// slowly, never stops sending or sends a byte now and then cannot hold a request, its caller
// or its memory for longer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/hresult.h"
#include "platform/http/request.h"
#include "speech/plugins/qlSpeechServerPlugin/ServerReplies.h"

namespace vl::speech {

constexpr std::string_view kUserAgent = "Vocaline 6.0";
constexpr std::uint16_t kMediaPort = 80;

enum class ServerRequestKind { VoiceList, Speech, BookmarkXml, Mp3Playback, Mp3Save };

// The most each reply may be, in bytes.
constexpr std::size_t kTextReplyLimit = 4 << 20;  // the voice list, the speech reply
std::size_t BookmarkXmlLimit(std::size_t words);  // 64 KiB and 1 KiB a word
// 1 MiB and 40,000 bytes a byte of the text (UTF-8): what the slowest speech at the highest MP3
// bit rate makes of it.
std::size_t Mp3Limit(std::size_t textBytes);

// The configuration's time-outs in milliseconds (0 or less: the configuration's default), and
// the size limit of a media reply, which its deadline allows for.
struct ServerTimeouts {
    std::int32_t voice = 2000;
    std::int32_t speech = 6000;
    std::size_t replyLimit = 0;
};
// The deadline of a media request in milliseconds: the speech time-out, and the time a reply of
// `replyLimit` bytes takes at 16 KiB/s.
std::int32_t MediaDeadline(std::int32_t speechTimeout, std::size_t replyLimit);

struct ServerAddress {
    std::string host;
    std::uint16_t port = 80;
};
// A configured server: a host, optionally ":" and a decimal port (80 without one, or for 0);
// nullopt when the port is beyond 65535 or negative.
std::optional<ServerAddress> ParseServerAddress(std::string_view server);

// The request of one kind as it goes out. `path` and `body` are the caller's for the speech
// request's form and the media requests' paths; the voice list and speech requests have their
// own paths.
http::RequestSpec ServerRequestSpec(ServerRequestKind kind, const ServerAddress& address,
                                    std::string path, std::string body,
                                    const ServerTimeouts& timeouts);

// The failure code of a request of `kind` that failed on the way, or of a reply status.
HRESULT TransportFailureCode(ServerRequestKind kind, http::Failure failure);
HRESULT StatusFailureCode(int status);
// Logs the failure, raises its error object and answers `code`.
HRESULT FailRequest(HRESULT code, std::string_view what);
// The log's lines for a request that starts: a rule, the time and the address.
void LogRequestStart(std::string_view url);
// A reply whose Content-Length says more than `limit` bytes: what to log, else nullopt.
std::optional<std::string> ExceedsLimit(const http::Request& reply, std::size_t limit);

HRESULT requestVoiceList(std::string_view server, std::int32_t voiceTimeout, std::string& reply);
// The reply, or the server's error reply's own code (CheckSpeechReply).
HRESULT requestSpeech(std::string_view server, std::string_view voiceName,
                      std::string_view speedText, std::string_view site, std::string_view wordsText,
                      std::int32_t speechTimeout, std::string& reply);
// The bookmarks of a request of `words` words: every element that can be read, in document
// order (those that cannot are logged and passed over).
HRESULT fetchBookmarkTimes(const HostAndPath& xml, std::size_t words, std::int32_t speechTimeout,
                           std::vector<Bookmark>& bookmarks);

}  // namespace vl::speech
