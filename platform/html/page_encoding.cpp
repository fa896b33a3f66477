#include "platform/html/page_encoding.h"

#include "platform/base/text.h"

namespace vl::html::detail {
namespace {

enum class Encoding { Utf8, Utf16LittleEndian, Utf16BigEndian, Undeclared };

// Well-formed UTF-8 only: the range of a sequence's second byte rules out overlong forms
// (C0 80, E0 80 80), surrogates (ED A0 80) and values past U+10FFFF, which bytes of another
// encoding can take the shape of.
bool IsWellFormedUtf8(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* const end = p + s.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        std::size_t extra = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (std::size_t(end - p) <= extra || p[1] < low || p[1] > high) return false;
        for (std::size_t k = 2; k <= extra; ++k)
            if ((p[k] & 0xC0) != 0x80) return false;
        p += extra + 1;
    }
    return true;
}

// The encoding the byte order mark names, which it takes off the bytes.
Encoding TakeByteOrderMark(std::string_view& bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
        return Encoding::Utf8;
    }
    if (bytes.starts_with("\xFF\xFE")) {
        bytes.remove_prefix(2);
        return Encoding::Utf16LittleEndian;
    }
    if (bytes.starts_with("\xFE\xFF")) {
        bytes.remove_prefix(2);
        return Encoding::Utf16BigEndian;
    }
    return Encoding::Undeclared;
}

std::string Utf16AsUtf8(std::string_view bytes, Encoding order) {
    std::u16string units;
    units.reserve(bytes.size() / 2 + 1);
    const bool little = order == Encoding::Utf16LittleEndian;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        units.push_back(little ? char16_t(first | second << 8) : char16_t(first << 8 | second));
    }
    if (bytes.size() % 2 != 0) units.push_back(u'\uFFFD');  // half a unit: what was cut off
    return text::ToUtf8(units);
}

}  // namespace

std::string_view PageTextAsUtf8(std::string_view bytes, std::string& converted) {
    switch (const Encoding encoding = TakeByteOrderMark(bytes)) {
        case Encoding::Utf8:
            if (IsWellFormedUtf8(bytes)) return bytes;
            return converted = text::ToUtf8(text::FromUtf8(bytes));
        case Encoding::Utf16LittleEndian:
        case Encoding::Utf16BigEndian:
            return converted = Utf16AsUtf8(bytes, encoding);
        case Encoding::Undeclared:
            if (IsWellFormedUtf8(bytes)) return bytes;
            return converted = text::AnsiToUtf8(bytes);
    }
    return bytes;
}

}  // namespace vl::html::detail
