// One checker of how bytes are decoded, shared by the encoding tests (a fixed-seed run) and the
// fuzz target (fuzz/fuzz_page_decoding.cpp):
// - a single-byte encoding reads one character a byte, the index's or U+FFFD, nothing joined;
// - an encoding the converter reads gives the same text whatever room its output starts with:
//   one byte (the output grows at every turn), the usual guess, or the bound (an unbounded
//   conversion, which never grows), and that text is well-formed UTF-8 within the bound;
// - UTF-8 made well-formed is well-formed, is the bytes themselves exactly when they were
//   well-formed, and reads as the bytes read.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/text.h"
#include "platform/html/charset_converter.h"
#include "platform/html/encoding_labels.h"
#include "platform/html/page_encoding.h"
#include "platform/html/single_byte_indexes.h"

namespace vl::html::testing {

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
    if (encoding.decoder == Decoder::Converter) {
        const auto unbounded =
            detail::ConvertToUtf8(bytes, encoding.converter, detail::MostUtf8For(bytes.size()));
        if (!unbounded) return name + ": no converter";
        if (detail::ConvertToUtf8(bytes, encoding.converter) != unbounded)
            return name + ": the usual first room reads otherwise than an unbounded conversion";
        if (detail::ConvertToUtf8(bytes, encoding.converter, 1) != unbounded)
            return name + ": growing from one byte reads otherwise than an unbounded conversion";
        if (!text::IsWellFormedUtf8(*unbounded)) return name + ": not well-formed UTF-8";
        if (unbounded->size() > detail::MostUtf8For(bytes.size())) return name + ": past the bound";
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
