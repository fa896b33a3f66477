/*
 * Turns an encoded message into UTF-16 text in two passes. DecodeMessage settles the shortest
 * inputs, then BytesOfTokens strips the outer characters and makes one byte of each token.
 * ByteArrayToString runs the UTF-8 walk over those bytes and cuts the result. No state outlives a
 * call, so a message must be passed in whole. "[41 42]" gives 0x41, 0x42 and so "AB".
 */
#include "app/firefox/HexUtf8.h"

#include "platform/base/text.h"

namespace vl::app::firefox {

namespace {

int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

std::optional<std::uint8_t> ByteOfToken(std::u16string_view token) {
    // Further characters are ignored, so "414" reads as 0x41, and two digits at most keep the
    // value within a byte.
    const std::u16string_view digits = token.substr(0, 2);
    if (digits.empty()) return std::nullopt;
    int value = 0;
    for (const char16_t c : digits) {
        const int digit = HexDigit(c);
        if (digit < 0) return std::nullopt;
        value = value * 16 + digit;
    }
    return static_cast<std::uint8_t>(value);
}

void AppendCodePoint(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
        return;
    }
    // U+1F600 leaves 0xF600: its upper ten bits, 0x3D, give 0xD83D and its lower ten, 0x200, give
    // 0xDE00.
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
}

}  // namespace

std::vector<std::uint8_t> BytesOfTokens(std::u16string_view message) {
    std::vector<std::uint8_t> bytes;
    if (message.size() < 3) return bytes;
    const std::u16string_view inner = message.substr(1, message.size() - 2);
    bytes.resize(inner.size() + 1);  // every blank ends a token, and one more ends the text
    std::uint8_t* out = bytes.data();
    std::uint8_t previous = 0;
    for (std::size_t start = 0;;) {
        // Nearly every token is two characters: that is looked at first.
        std::size_t end = start + 2;
        // The length test must come first: after a trailing blank `start` equals the size, and the
        // indexing behind it would run past the end.
        if (end > inner.size() || inner[start] == u' ' || inner[start + 1] == u' ' ||
            (end < inner.size() && inner[end] != u' ')) {
            end = start;
            while (end < inner.size() && inner[end] != u' ')
                ++end;
        }
        if (const auto byte = ByteOfToken(inner.substr(start, end - start))) previous = *byte;
        *out++ = previous;
        // Tested before `start` moves on, so a trailing blank still yields a last, empty token:
        // "[41 ]" gives 0x41 twice.
        if (end == inner.size()) break;
        start = end + 1;
    }
    bytes.resize(static_cast<std::size_t>(out - bytes.data()));
    return bytes;
}

std::optional<Utf8Sequence> ToUTF16(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return std::nullopt;
    // The one UTF-8 reader: a malformed sequence is none here, the walk reads its byte as ANSI.
    const text::Utf8Step step = text::ReadUtf8(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), 0);
    if (!step.wellFormed) return std::nullopt;
    return Utf8Sequence{step.codePoint, step.length};
}

std::u16string UTF8ToUniStr(std::span<const std::uint8_t> bytes) {
    std::u16string text;
    if (bytes.size() == 1) return text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        if (bytes[i] < 0x80) {
            text += static_cast<char16_t>(bytes[i++]);
        } else if (const auto sequence = ToUTF16(bytes.subspan(i))) {
            AppendCodePoint(text, sequence->codePoint);
            i += sequence->length;
        } else {
            // Only one byte is consumed, so a sequence starting right after a stray byte is still
            // found: E9 41 reads as "é" and "A".
            const char byte = static_cast<char>(bytes[i]);
            text += text::FromAnsi(std::string_view(&byte, 1));
            ++i;
        }
    }
    return text;
}

std::u16string ByteArrayToString(std::span<const std::uint8_t> bytes) {
    std::u16string text = UTF8ToUniStr(bytes);
    if (const std::size_t nul = text.find(u'\0'); nul != std::u16string::npos) text.resize(nul);
    return text;
}

std::optional<std::u16string> DecodeMessage(std::u16string_view message) {
    if (message.empty()) return std::u16string();
    if (message.size() == 1) return std::nullopt;
    // Two characters hold no token and come out as the empty text, not as nullopt.
    return ByteArrayToString(BytesOfTokens(message));
}

}  // namespace vl::app::firefox
