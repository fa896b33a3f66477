#include "speech/plugins/qlSpeechServerPlugin/ServerReplies.h"

#include <algorithm>
#include <charconv>

#include "speech/plugins/qlSpeechServerPlugin/SpeechServerErrors.h"

namespace vl::speech {
namespace {

constexpr std::string_view npos_view{};
constexpr auto npos = std::string_view::npos;

// A whole decimal number, optionally signed, and nothing else.
bool ReadNumber(std::string_view text, long& value) {
    if (text.starts_with('+')) text.remove_prefix(1);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::vector<std::string> ParseVoiceList(std::string_view reply) {
    std::vector<std::string> names;
    std::string_view remaining = reply;
    while (!remaining.empty()) {
        const auto equals = remaining.find('=');
        if (equals == npos) break;
        const auto description = remaining.find("&voiceDesc");
        const bool wellFormed = description != npos && description > equals;
        const auto end =
            wellFormed ? description : std::min(remaining.find('&', equals), remaining.size());
        std::string name(remaining.substr(equals + 1, end - equals - 1));
        std::replace(name.begin(), name.end(), '+', ' ');
        names.push_back(std::move(name));
        if (!wellFormed) break;
        remaining = remaining.substr(description);
        const auto next = remaining.find("voiceName");
        remaining = next == npos ? npos_view : remaining.substr(next);
    }
    return names;
}

HRESULT CheckSpeechReply(std::string_view reply) {
    if (reply == "xml=error&mp3=error") return kServerError;
    if (reply == "xml=busy&mp3=busy") return kServerBusy;
    if (reply == "voiceName0=error&voiceDesc0=error") return kServerVoiceError;
    return S_OK;
}

bool splitUrl(std::string_view part, HostAndPath& out) {
    const auto slash = part.find('/');
    if (slash == npos || slash + 2 > part.size()) return false;
    const auto hostStart = slash + 2;
    const auto hostEnd = part.find('/', hostStart);
    if (hostEnd == npos || hostEnd == hostStart) return false;
    // The path follows the host itself, wherever else the host's text may occur.
    out.host = std::string(part.substr(hostStart, hostEnd - hostStart));
    out.path = std::string(part.substr(hostEnd));
    return true;
}

HRESULT SplitSpeechReply(std::string_view reply, MediaAddresses& out) {
    const auto at = reply.find("&mp3=http://");
    if (at == npos) return kInvalidResponse;
    if (!splitUrl(reply.substr(0, at), out.xml) || !splitUrl(reply.substr(at + 1), out.mp3))
        return kInvalidResponse;
    return S_OK;
}

HRESULT ParseBookmarks(std::string_view xml, std::vector<Bookmark>& out) {
    constexpr std::string_view kMarker = "<Bookmark mark=\"";
    constexpr std::string_view kTime = "time=\"";
    std::vector<Bookmark> bookmarks;
    std::string_view text = xml;
    for (auto found = text.find(kMarker); found != npos && found > 0; found = text.find(kMarker)) {
        text.remove_prefix(found + kMarker.size());
        const auto markEnd = text.find('"');
        if (markEnd == npos) return kInvalidResponse;
        const std::string_view mark = text.substr(0, markEnd);
        const auto timeAt = text.find(kTime);
        if (timeAt == npos) return kInvalidResponse;
        text.remove_prefix(timeAt + kTime.size());
        const auto timeEnd = text.find('"');
        if (timeEnd == npos) return kInvalidResponse;
        const auto colon = mark.find(':');
        Bookmark bookmark;
        if (colon == npos || !ReadNumber(mark.substr(0, colon), bookmark.session) ||
            !ReadNumber(mark.substr(colon + 1), bookmark.word) ||
            !ReadNumber(text.substr(0, timeEnd), bookmark.time))
            return kInvalidResponse;
        bookmarks.push_back(bookmark);
    }
    out = std::move(bookmarks);
    return S_OK;
}

}  // namespace vl::speech
