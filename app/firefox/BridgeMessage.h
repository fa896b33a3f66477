// What one message from the extension is. Navigation notices are plain text ("0nav", a character,
// the address, a character); every other message is encoded (HexUtf8.h) and its decoded text t
// is, in this order of tests: a stop message (t's characters 2 to 6 are "HStop"), a speech text
// (characters 2 to 7 are "HStart"), an address reply (an address request is outstanding and t
// begins with "htt" or "www"), a text reply (a text request is outstanding), or nothing the
// program waits for.
#pragma once

#include <string>
#include <string_view>

namespace vl::app::firefox {

// How a navigation notice begins; every other message is encoded.
inline constexpr std::u16string_view kNavigationNotice = u"0nav";

enum class MessageKind {
    Navigation,       // text: the new page's address
    Stop,             // text: the decoded text
    SpeechText,       // text: the speech text as sent (marks included), characters 8 to len - 5
    ShortSpeechText,  // "HStart" in a text too short to hold a speech text (under 12 characters)
    AddressReply,     // text: the address, a trailing "HStop" removed
    TextReply,        // text: the decoded text, unchanged
    Ignored,          // nothing awaited
    Dropped,          // a single character: no message at all
    ShortNavigation,  // "0nav" with no room for an address (under 6 characters)
};

struct BridgeMessage {
    MessageKind kind = MessageKind::Ignored;
    std::u16string text;
    std::u16string decoded;  // the decoded text (empty for navigation notices)
};

// `waitingOnUrl` and `waitingOnText`: whether an address or text request is outstanding.
BridgeMessage ReadMessage(std::u16string_view message, bool waitingOnUrl, bool waitingOnText);

}  // namespace vl::app::firefox
