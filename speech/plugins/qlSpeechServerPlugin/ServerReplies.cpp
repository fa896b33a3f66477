/*
 * Takes the server's text replies apart by searching for fixed markers, without a general form or
 * XML parser. A speech reply is first compared with the known error texts and then split into the
 * two media addresses; the bookmark XML becomes a list of marks, from which those of other
 * requests can be taken out. The functions share no state and work on views of the caller's text,
 * copying out only what they answer.
 */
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
    // from_chars accepts a minus sign but no plus, so the plus goes first. Comparing the end
    // refuses trailing text such as "12a".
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
        // Without a usable description the name ends at the next "&"; when there is none, find
        // answers npos and min turns it into the end of the text.
        const auto end =
            wellFormed ? description : std::min(remaining.find('&', equals), remaining.size());
        std::string name(remaining.substr(equals + 1, end - equals - 1));
        std::replace(name.begin(), name.end(), '+', ' ');
        names.push_back(std::move(name));
        if (!wellFormed) break;
        // Continuing from the description steps over its own "=", which would otherwise be taken
        // for the start of the next name.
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
    // The xml address is split first, so out may already hold it when the mp3 address fails; out
    // is complete only on S_OK.
    if (!splitUrl(reply.substr(0, at), out.xml) || !splitUrl(reply.substr(at + 1), out.mp3))
        return kInvalidResponse;
    return S_OK;
}

std::vector<Bookmark> ParseBookmarks(std::string_view xml, std::size_t* unreadable) {
    constexpr std::string_view kMarker = "<Bookmark mark=\"";
    constexpr std::string_view kTime = "time=\"";
    std::vector<Bookmark> bookmarks;
    std::size_t passedOver = 0;
    auto at = xml.find(kMarker);
    if (at == 0) at = npos;  // an element as the very first characters starts no list
    while (at != npos) {
        // Each element is read on its own, up to where the next one starts, so that one that
        // cannot be read takes nothing of the next with it.
        const auto start = at + kMarker.size();
        const auto next = xml.find(kMarker, start);
        const std::string_view element = xml.substr(start, next == npos ? npos : next - start);
        // Moved on before any check, so that each continue below goes to the next element and the
        // loop ends.
        at = next;
        const auto markEnd = element.find('"');
        const auto timeAt = markEnd == npos ? npos : element.find(kTime, markEnd);
        const auto timeEnd = timeAt == npos ? npos : element.find('"', timeAt + kTime.size());
        // A missing quote or time is carried on as npos, so this one test covers all three
        // searches. For 2:5" time="1200" they give 3, 5 and 15, and the time is the four
        // characters from 11.
        if (timeEnd == npos) {
            ++passedOver;
            continue;
        }
        const std::string_view mark = element.substr(0, markEnd);
        const std::string_view time =
            element.substr(timeAt + kTime.size(), timeEnd - timeAt - kTime.size());
        const auto colon = mark.find(':');
        Bookmark bookmark;
        if (colon == npos || !ReadNumber(mark.substr(0, colon), bookmark.session) ||
            !ReadNumber(mark.substr(colon + 1), bookmark.word) ||
            !ReadNumber(time, bookmark.time)) {
            ++passedOver;
            continue;
        }
        bookmarks.push_back(bookmark);
    }
    if (unreadable) *unreadable = passedOver;
    return bookmarks;
}

std::vector<Bookmark> RemoveForeignMarks(std::vector<Bookmark>& bookmarks, long session,
                                         std::size_t words) {
    std::vector<Bookmark> foreign;
    std::erase_if(bookmarks, [&](const Bookmark& b) {
        // With session 7 and 3 words, 7:2 stays, while 7:3 and 6:0 are taken out. The sign is
        // tested before the cast, which would turn a negative word into a large number.
        const bool ours =
            b.session == session && b.word >= 0 && static_cast<unsigned long>(b.word) < words;
        if (!ours) foreign.push_back(b);
        return !ours;
    });
    return foreign;
}

}  // namespace vl::speech
