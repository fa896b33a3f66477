/*
 * Finds out how a page's bytes are encoded and yields them as UTF-8, copying only when they must
 * change. PageTextAsUtf8 strips a byte order mark, or else looks to the server's label and the
 * page's declaration, and passes the encoding found to DecodedAsUtf8, which picks the decoder.
 * Where no encoding was named, or the named one cannot be decoded, it tries the bytes as UTF-8 and
 * falls back to Windows-1252, with detection in between only when nothing was named.
 */
#include "platform/html/page_encoding.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/base/text.h"
#include "platform/html/declared_charset.h"
#include "platform/html/detected_charset.h"
#include "platform/html/encoding_labels.h"
#include "platform/html/multi_byte_decoders.h"
#include "platform/html/single_byte_indexes.h"

namespace vl::html::detail {
namespace {

// The encoding the byte order mark names, which it takes off the bytes; null without one.
const Encoding* TakeByteOrderMark(std::string_view& bytes) {
    // No mark is the beginning of another, so the order of the three does not matter.
    for (const auto& [mark, label] :
         {std::pair{"\xEF\xBB\xBF", "utf-8"}, std::pair{"\xFF\xFE", "utf-16le"},
          std::pair{"\xFE\xFF", "utf-16be"}}) {
        if (bytes.starts_with(mark)) {
            // Shortens the caller's view, so every later step, and a view returned unconverted,
            // starts after the mark.
            bytes.remove_prefix(std::string_view(mark).size());
            return EncodingOfLabel(label);
        }
    }
    return nullptr;
}

// One code point a byte, by the encoding's index; a byte the index leaves out reads as U+FFFD.
std::string SingleByteAsUtf8(std::string_view bytes, const SingleByteIndex& index) {
    std::string out;
    // Room for half as much again is only a first guess; the string grows when many bytes become
    // two or three.
    out.reserve(bytes.size() + bytes.size() / 2);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
            continue;
        }
        // The index starts at byte 0x80, so 0xE9 is entry 0x69; an entry of 0 stands for no
        // character.
        const char16_t mapped = index[b - 0x80];
        text::AppendUtf8(out, mapped ? mapped : U'\uFFFD');
    }
    return out;
}

// Bytes from 0x80 up go to the private use area, 0x80 to U+F780 and 0xFF to U+F7FF, so each byte
// can be told from the text.
std::string UserDefinedAsUtf8(std::string_view bytes) {
    std::u16string units;
    units.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        units.push_back(b < 0x80 ? char16_t(b) : char16_t(0xF780 + b - 0x80));
    }
    return text::ToUtf8(units);
}

// The encoding the server named, else the one the page declares, else none.
const Encoding* ServedOrDeclaredEncoding(std::string_view bytes, std::string_view contentType) {
    // A label that names no known encoding gives null and leaves the choice to the page's own
    // declaration.
    if (const Encoding* sent = EncodingOfLabel(CharsetOfContentType(contentType))) return sent;
    return DeclaredEncoding(bytes);
}

// Whether the encoding reads bytes below 0x80 as ASCII, as all do but UTF-16, ISO-2022-JP (whose
// escapes are such bytes) and those browsers refuse: a page of such bytes alone is its own UTF-8.
bool ReadsAsciiAsIs(const Encoding& encoding) {
    switch (encoding.decoder) {
        case Decoder::Utf8:
        case Decoder::Windows1252:
        case Decoder::SingleByte:
        case Decoder::UserDefined:
        case Decoder::Gb18030:
        case Decoder::Big5:
        case Decoder::EucJp:
        case Decoder::ShiftJis:
        case Decoder::EucKr:
            return true;
        case Decoder::Iso2022Jp:
        case Decoder::Utf16LittleEndian:
        case Decoder::Utf16BigEndian:
        case Decoder::Replacement:
            return false;
    }
    // Reached only by a value that is no enumerator; false merely sends the bytes on to be
    // decoded.
    return false;
}

bool IsAscii(std::string_view bytes) {
    // The cast matters where char is signed: 0xE9 would be negative there and pass as below 0x80.
    // Empty input counts as ASCII.
    return std::ranges::all_of(bytes, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::optional<std::string> DecodedAsUtf8(std::string_view bytes, const Encoding& encoding) {
    switch (encoding.decoder) {
        case Decoder::Utf8:
            return text::WellFormedUtf8(bytes);
        case Decoder::Utf16LittleEndian:
            return Utf16AsUtf8(bytes, ByteOrder::LittleEndian);
        case Decoder::Utf16BigEndian:
            return Utf16AsUtf8(bytes, ByteOrder::BigEndian);
        case Decoder::Windows1252:
            return text::AnsiToUtf8(bytes);
        case Decoder::SingleByte:
            if (const SingleByteIndex* index = SingleByteIndexOf(encoding.name))
                return SingleByteAsUtf8(bytes, *index);
            return std::nullopt;
        case Decoder::UserDefined:
            return UserDefinedAsUtf8(bytes);
        case Decoder::Replacement:
            // The whole input becomes a single U+FFFD, whatever its length; empty input stays
            // empty.
            return bytes.empty() ? "" : "\xEF\xBF\xBD";
        case Decoder::Gb18030:
            return Gb18030AsUtf8(bytes);
        case Decoder::Big5:
            return Big5AsUtf8(bytes);
        case Decoder::EucJp:
            return EucJpAsUtf8(bytes);
        case Decoder::Iso2022Jp:
            return Iso2022JpAsUtf8(bytes);
        case Decoder::ShiftJis:
            return ShiftJisAsUtf8(bytes);
        case Decoder::EucKr:
            return EucKrAsUtf8(bytes);
    }
    return std::nullopt;
}

// The result points into either the caller's bytes or `converted`, so both must outlive it
// unchanged; `converted` is left untouched when the bytes are returned as they are.
std::string_view PageTextAsUtf8(std::string_view bytes, std::string& converted,
                                std::string_view contentType) {
    const Encoding* encoding = TakeByteOrderMark(bytes);
    if (!encoding) encoding = ServedOrDeclaredEncoding(bytes, contentType);
    if (encoding) {
        // Malformed UTF-8 is not returned here but goes through DecodedAsUtf8 below, which repairs
        // it into `converted`.
        if (encoding->decoder == Decoder::Utf8 && text::IsWellFormedUtf8(bytes)) return bytes;
        if (ReadsAsciiAsIs(*encoding) && IsAscii(bytes)) return bytes;
        if (auto text = DecodedAsUtf8(bytes, *encoding)) return converted = std::move(*text);
    }
    // Also reached with an encoding set, when it is a single-byte one without an index.
    if (text::IsWellFormedUtf8(bytes)) return bytes;
    if (const Encoding* detected = encoding ? nullptr : DetectedEncoding(bytes))
        if (auto text = DecodedAsUtf8(bytes, *detected)) return converted = std::move(*text);
    // Last resort, which takes whatever bytes are left over, so the function has text to return on
    // every path.
    return converted = text::AnsiToUtf8(bytes);
}

}  // namespace vl::html::detail
