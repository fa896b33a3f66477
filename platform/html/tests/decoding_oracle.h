// One checker of how bytes are decoded, shared by the encoding tests (fixed-seed runs and the
// differential runs over every pair) and the fuzz target (fuzz/fuzz_page_decoding.cpp):
// - a single-byte encoding reads one character a byte, the index's or U+FFFD, nothing joined;
// - an encoding of more than one byte a character, and UTF-16, reads exactly as the Encoding
//   Standard's own decoder over its own index files reads (standard_decoders.h), in well-formed
//   UTF-8 within the bound;
// - UTF-8 made well-formed is well-formed, is the bytes themselves exactly when they were
//   well-formed, and reads as the bytes read.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/base/text.h"
#include "platform/html/encoding_labels.h"
#include "platform/html/multi_byte_decoders.h"
#include "platform/html/page_encoding.h"
#include "platform/html/single_byte_indexes.h"
#include "platform/html/tests/standard_decoders.h"

namespace vl::html::testing {

// Up to 16 bytes from `at`, in hex, for a message.
inline std::string HexAround(std::string_view bytes, std::size_t at) {
    std::string hex;
    for (std::size_t i = at; i < bytes.size() && i < at + 16; ++i) {
        char byte[4];
        std::snprintf(byte, sizeof byte, "%02X ", static_cast<unsigned char>(bytes[i]));
        hex += byte;
    }
    return hex;
}

// Empty when the two readings agree, else where they part.
inline std::string CompareReadings(std::string_view ours, std::string_view standard) {
    std::size_t at = 0;
    while (at < ours.size() && at < standard.size() && ours[at] == standard[at])
        ++at;
    if (at == ours.size() && at == standard.size()) return {};
    return "reads " + HexAround(ours, at) + "where the standard reads " + HexAround(standard, at) +
           "(UTF-8, from byte " + std::to_string(at) + " of the text)";
}

// Empty when `bytes` decode as the rules above say, else what went wrong.
inline std::string CheckDecoding(const detail::Encoding& encoding, std::string_view bytes) {
    using detail::Decoder;
    const std::string name(encoding.name);
    if (encoding.decoder == Decoder::SingleByte) {
        const auto* index = detail::SingleByteIndexOf(encoding.name);
        if (!index) return name + ": no index";
        // A first byte of ASCII, so that no byte order mark can be read from the bytes.
        const std::string page = "<" + std::string(bytes);
        std::string converted;
        const auto read =
            text::FromUtf8(detail::PageTextAsUtf8(page, converted, "text/html; charset=" + name));
        if (read.size() != page.size()) return name + ": not one character a byte";
        for (std::size_t i = 0; i < page.size(); ++i) {
            const auto b = static_cast<unsigned char>(page[i]);
            const char16_t want = b < 0x80 ? b : (*index)[b - 0x80] ? (*index)[b - 0x80] : 0xFFFD;
            if (read[i] != want) return name + ": byte " + std::to_string(i) + " misread";
        }
        return {};
    }
    if (const auto standard = StandardDecode(encoding.name, bytes)) {
        const auto ours = detail::DecodedAsUtf8(bytes, encoding);
        if (!ours) return name + ": not read";
        if (!text::IsWellFormedUtf8(*ours)) return name + ": not well-formed UTF-8";
        if (ours->size() > detail::MostUtf8For(bytes.size())) return name + ": past the bound";
        std::string standardUtf8;
        for (const char32_t c : *standard)
            text::AppendUtf8(standardUtf8, c);
        if (const std::string wrong = CompareReadings(*ours, standardUtf8); !wrong.empty())
            return name + ": " + wrong;
        return {};
    }
    if (encoding.decoder == Decoder::Utf8) {
        const std::string made = text::WellFormedUtf8(bytes);
        if (!text::IsWellFormedUtf8(made)) return "UTF-8: made well-formed, still malformed";
        if ((made == bytes) != text::IsWellFormedUtf8(bytes))
            return "UTF-8: the check and the reading disagree";
        if (text::FromUtf8(made) != text::FromUtf8(bytes))
            return "UTF-8: made well-formed, reads otherwise";
    }
    return {};
}

}  // namespace vl::html::testing
