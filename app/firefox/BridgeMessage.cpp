/*
 * Sorts a message by how it begins, decoding what is not plain text, and returns the part its kind
 * needs. The order of the tests decides when a text fits more than one.
 */
#include "app/firefox/BridgeMessage.h"

#include "app/firefox/HexUtf8.h"

namespace vl::app::firefox {

namespace {

constexpr std::u16string_view kStop = u"HStop";
constexpr std::u16string_view kStart = u"HStart";

// Characters `from` (1-based) on, `count` of them, as far as the text has them.
std::u16string_view Mid(std::u16string_view s, std::size_t from, std::size_t count) {
    if (from > s.size()) return {};
    return s.substr(from - 1, count);
}

}  // namespace

BridgeMessage ReadMessage(std::u16string_view message, bool waitingOnUrl, bool waitingOnText) {
    if (message.starts_with(kNavigationNotice)) {
        if (message.size() < 6) return {MessageKind::ShortNavigation, {}, {}};
        // Drops five characters in front and one behind; a notice of 6 characters gives an empty
        // address.
        return {MessageKind::Navigation, std::u16string(message.substr(5, message.size() - 6)), {}};
    }
    const auto decoded = DecodeMessage(message);
    if (!decoded) return {MessageKind::Dropped, {}, {}};
    const std::u16string& t = *decoded;
    if (Mid(t, 2, 5) == kStop) return {MessageKind::Stop, t, t};
    if (Mid(t, 2, 6) == kStart) {
        if (t.size() < 12) return {MessageKind::ShortSpeechText, {}, t};
        // Leaves out 7 characters in front and 5 behind: 15 characters give the 3 from 8 to 10,
        // and 12 give an empty text.
        return {MessageKind::SpeechText, std::u16string(Mid(t, 8, t.size() - 12)), t};
    }
    if (waitingOnUrl && (t.starts_with(u"htt") || t.starts_with(u"www"))) {
        std::u16string_view address = t;
        if (address.ends_with(kStop)) address.remove_suffix(kStop.size());
        return {MessageKind::AddressReply, std::u16string(address), t};
    }
    if (waitingOnText) return {MessageKind::TextReply, t, t};
    return {MessageKind::Ignored, {}, t};
}

}  // namespace vl::app::firefox
