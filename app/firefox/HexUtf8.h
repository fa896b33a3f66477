// The extension's encoded messages: a character, byte tokens in hexadecimal separated by single
// blanks, a character. The bytes are a text in UTF-8.
//
// Decoding takes every well-formed UTF-8 sequence (up to four bytes, characters past U+FFFF as
// surrogate pairs) and keeps every other byte as its Windows-1252 character, so a page in any
// script reads right while a byte the peer sends outside a sequence still reads as it always
// did. Nothing past the last byte is looked at: a sequence cut off by the end keeps its bytes as
// Windows-1252 characters.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vl::app::firefox {

// The bytes of an encoded message's tokens: one byte per token (two adjacent blanks give an empty
// token), read from the token's first two characters as hexadecimal (one digit is enough); a
// token that is not hexadecimal repeats the byte before it (0 for the first token). Empty for a
// message of fewer than three characters.
std::vector<std::uint8_t> BytesOfTokens(std::u16string_view message);

// The code point of the well-formed UTF-8 sequence at the start of `bytes` and its length;
// nullopt when the bytes there do not start one (overlong forms, surrogates and code points past
// U+10FFFF are not well-formed).
struct Utf8Sequence {
    char32_t codePoint;
    std::size_t length;
};
std::optional<Utf8Sequence> ToUTF16(std::span<const std::uint8_t> bytes);

// The UTF-8 walk; exactly one byte decodes to the empty text.
std::u16string UTF8ToUniStr(std::span<const std::uint8_t> bytes);
// The walk, cut before the first NUL.
std::u16string ByteArrayToString(std::span<const std::uint8_t> bytes);

// An encoded message to its text: empty for an empty message, nullopt for a message of one
// character (dropped).
std::optional<std::u16string> DecodeMessage(std::u16string_view message);

}  // namespace vl::app::firefox
