// The extension's messages: hex tokens to text, the kinds, and the cleaning of speech texts.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "app/firefox/BridgeMessage.h"
#include "app/firefox/HexUtf8.h"
#include "app/firefox/SpeechTextCleaning.h"
#include "platform/base/text.h"

namespace {

using namespace vl::app::firefox;

// A text as the extension sends it: "[", its UTF-8 bytes as hexadecimal tokens, "]".
std::u16string Encoded(std::string_view utf8) {
    // Encoded("ab") gives "[61 62]": two digits for each byte, a blank between tokens and none
    // before the first. An empty text gives "[]".
    std::string message = "[";
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        // Room for the longest token: a blank, two digits and the terminating NUL.
        char token[4];
        // The byte goes through unsigned char first: where char is signed, C3 would otherwise
        // widen to FFFFFFC3 and the token would be cut to the wrong digits.
        std::snprintf(token, sizeof token, "%s%02X", i == 0 ? "" : " ",
                      unsigned(static_cast<unsigned char>(utf8[i])));
        message += token;
    }
    // The message holds only ASCII by now, so this conversion just widens it; the bytes of the
    // text stay spelled out as digits.
    return vl::text::FromUtf8(message + "]");
}

// Applied to both sides of a comparison, so that a mismatch is reported as narrow text.
std::string Utf8(std::u16string_view s) {
    return vl::text::ToUtf8(s);
}

// A text of std::nullopt stands for a message that gives no result at all, which is not the same
// as one that decodes to an empty text.
struct DecodeCase {
    const char* name;
    std::u16string message;
    std::optional<std::u16string> text;
};

TEST(HexUtf8, DecodesMessages) {
    // Two rows traced. "[G1 41 42]" has no byte before its invalid token, so it begins with 0, and
    // the cut at the first NUL leaves nothing. "[61 62][63 64]", the two messages in one read,
    // splits at its blanks into 61, "62][63" and 64; a token counts by its first two digits, as
    // 414 does for 41, so 63 is lost and "abd" remains. Bytes that form no valid UTF-8 are read
    // one by one as Windows-1252, 80 becoming the euro sign.
    const DecodeCase cases[] = {
        {"two-byte e acute", u"[C3 A9]", u"\u00E9"},
        {"right single quotation mark", u"[E2 80 99]", u"\u2019"},
        {"Greek", Encoded("\u039A\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1"),
         u"\u039A\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1"},
        {"Cyrillic", Encoded("\u041F\u0440\u0438\u0432\u0435\u0442"),
         u"\u041F\u0440\u0438\u0432\u0435\u0442"},
        {"Chinese", Encoded("\u4F60\u597D\u3002"), u"\u4F60\u597D\u3002"},
        {"past U+FFFF as a surrogate pair", u"[F0 9F 98 80]", u"\U0001F600"},
        {"lower-case digits, one digit, extra characters", u"[c3 a9 4 414]", u"\u00E9\u0004A"},
        {"a single token", u"[41]", u""},
        {"an empty message", u"", u""},
        {"one character is dropped", u"x", std::nullopt},
        {"no tokens", u"[]", u""},
        {"invalid first token gives 0: cut to nothing", u"[G1 41 42]", u""},
        {"invalid token repeats the byte before", u"[41 G1 42]", u"AAB"},
        {"empty token repeats the byte before", u"[41  42]", u"AAB"},
        {"a blank at the end and one-digit tokens", u"[41 4 1 ]", u"A\u0004\u0001\u0001"},
        {"cut before the first NUL", u"[41 00 42]", u"A"},
        {"a stray continuation byte stays Windows-1252", u"[41 80 42]", u"A\u20ACB"},
        {"a lead without its continuation", u"[C3 41]", u"\u00C3A"},
        {"two bytes of three at the end", u"[41 E2 80]", u"A\u00E2\u20AC"},
        {"a lead as the last byte", u"[41 42 C3]", u"AB\u00C3"},
        {"three of four at the end", u"[41 F0 9F 98]", u"A\u00F0\u0178\u02DC"},
        {"overlong form", u"[C0 80]", u"\u00C0\u20AC"},
        {"encoded surrogate", u"[ED A0 80]", u"\u00ED\u00A0\u20AC"},
        {"past U+10FFFF", u"[F4 90 80 80]", u"\u00F4\u0090\u20AC\u20AC"},
        {"two messages in one read are one", Encoded("ab") + Encoded("cd"), u"abd"},
    };
    for (const DecodeCase& c : cases) {
        const auto text = DecodeMessage(c.message);
        // Fatal on a mismatch, since the comparison below dereferences the expected text whenever
        // there is an actual one.
        ASSERT_EQ(text.has_value(), c.text.has_value()) << c.name;
        if (text) {
            EXPECT_EQ(Utf8(*text), Utf8(*c.text)) << c.name;
        }
    }
}

// The two flags are the state a message is read against: whether an address request or a text
// request is still outstanding.
struct KindCase {
    const char* name;
    std::u16string message;
    bool waitingOnUrl;
    bool waitingOnText;
    MessageKind kind;
    std::u16string text;
};

// The rows fix an order of precedence. The prefixes 0nav:, xHStop and xHStart decide the kind
// whatever is awaited; then an outstanding address request takes what looks like an address; then
// an outstanding text request takes the rest.
TEST(BridgeMessage, TellsKindsApart) {
    using K = MessageKind;
    // Navigation notices come as plain text, not as tokens, and lose their five-character prefix
    // and their last character, so "0nav::" is the shortest that counts. Speech texts lose the
    // seven characters of xHStart and the last five: "xHStart12345" leaves nothing, and eleven
    // characters are too few. An address reply loses a closing HStop, while a text reply keeps it.
    const KindCase cases[] = {
        {"navigation", u"0nav:http://a.example/;", false, false, K::Navigation,
         u"http://a.example/"},
        {"navigation with an empty address", u"0nav::", false, false, K::Navigation, u""},
        {"navigation too short", u"0nav:", true, true, K::ShortNavigation, u""},
        {"stop", Encoded("xHStop"), false, false, K::Stop, u"xHStop"},
        {"stop while a text request is outstanding", Encoded("xHStop and more"), true, true,
         K::Stop, u"xHStop and more"},
        {"HStop first is no stop message", Encoded("HStop"), false, true, K::TextReply, u"HStop"},
        {"speech text", Encoded("xHStartHello worldabcde"), false, true, K::SpeechText,
         u"Hello world"},
        {"speech text of twelve characters is empty", Encoded("xHStart12345"), false, false,
         K::SpeechText, u""},
        {"speech text too short", Encoded("xHStart1234"), false, false, K::ShortSpeechText, u""},
        {"address reply", Encoded("http://a.example/"), true, false, K::AddressReply,
         u"http://a.example/"},
        {"address reply without its HStop", Encoded("www.a.example/HStop"), true, true,
         K::AddressReply, u"www.a.example/"},
        {"not an address: the text request takes it", Encoded("ftp://a/"), true, true, K::TextReply,
         u"ftp://a/"},
        {"an address while only a text request is outstanding", Encoded("http://a/HStop"), false,
         true, K::TextReply, u"http://a/HStop"},
        {"a single token answers a text request", u"[41]", false, true, K::TextReply, u""},
        {"nothing awaited", Encoded("some text"), false, false, K::Ignored, u""},
        {"a single character", u"x", true, true, K::Dropped, u""},
    };
    for (const KindCase& c : cases) {
        const BridgeMessage m = ReadMessage(c.message, c.waitingOnUrl, c.waitingOnText);
        EXPECT_EQ(m.kind, c.kind) << c.name;
        // Checked for the short, ignored and dropped kinds too, which must leave the text empty.
        EXPECT_EQ(Utf8(m.text), Utf8(c.text)) << c.name;
    }
}

TEST(BridgeMessage, SpeechTextIsCleanedFromItsBytes) {
    // The quotation mark travels as the three bytes E2 80 99, so this runs the whole path: tokens
    // to text, xHStart and the closing "abcde" cut off, then the cleaning. The second mark ends
    // the text, so no word is lost after it.
    const BridgeMessage m =
        ReadMessage(Encoded("xHStartit\u2019s <bookmark mark=\"1\">here<bookmark mark=\"2\">abcde"),
                    false, false);
    ASSERT_EQ(m.kind, MessageKind::SpeechText);
    EXPECT_EQ(CleanSpeechText(m.text), u"it's here");
}

TEST(SpeechTextCleaning, CleansSpeechTexts) {
    // Cleaning drops what follows the last mark and leaves nothing of a text without marks, so the
    // rows about other rules need a mark at their end to keep their words.
    constexpr std::u16string_view kMark = u"<bookmark mark=\"9\">";
    const auto marked = [&](std::u16string_view s) {
        return std::u16string(s) + std::u16string(kMark);
    };
    // In the first row the blanks at both ends go as well: " one two " is left once the marks and
    // "three" are out, and "one two" is expected. The C7 row holds characters whose UTF-8 form is
    // C7 and one more byte; each comes out as the single character U+00C7.
    const struct {
        const char* name;
        std::u16string text;
        std::u16string cleaned;
    } cases[] = {
        {"marks out, the word after the last mark dropped",
         u" one <bookmark mark=\"1\">two <bookmark mark=\"2\">three", u"one two"},
        {"no mark at all", u"plain words", u""},
        {"entities", marked(u"a &amp; b &lt;c&gt; &quot;d&quot; &apos;e&apos;"),
         u"a & b <c> \"d\" 'e'"},
        {"ends with www: dots to dashes", marked(u"see a.b.www"), u"see a-b-www"},
        {"ends with http", marked(u"x.y http"), u"x-y http"},
        {"begins with www: dots kept", marked(u"www.a.org"), u"www.a.org"},
        {"three blanks become two", marked(u"a   b"), u"a  b"},
        {"CR LF removed", marked(u"a\r\nb"), u"ab"},
        {"quotation mark", marked(u"it\u2019s"), u"it's"},
        {"a grave and a no-break space", marked(u"\u00E0\u00A0la"), u"\u00E0 la"},
        {"guillemets", marked(u"\u00ABq\u00BB"), u",q,"},
        {"stray lead bytes", marked(u"the\u00C2 x-\u00C2y"), u"the x-y"},
        {"stray 8D and lead with ellipsis", marked(u"a\u008Db\u00C2\u2026c"), u"abc"},
        {"C7 sequences", marked(u"\u01CE\u01E2\u01E3"), u"\u00C7\u00C7\u00C7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8(CleanSpeechText(c.text)), Utf8(c.cleaned)) << c.name;
}

}  // namespace
