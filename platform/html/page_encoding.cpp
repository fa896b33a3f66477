#include "platform/html/page_encoding.h"

#include "platform/base/text.h"

namespace vl::html::detail {
namespace {

enum class Encoding { Utf8, Utf16LittleEndian, Utf16BigEndian, Undeclared };

// Only the shape of the sequences; the converter replaces what is malformed beyond that.
bool IsValidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t extra = c < 0x80             ? 0
                                  : (c & 0xE0) == 0xC0 ? 1
                                  : (c & 0xF0) == 0xE0 ? 2
                                  : (c & 0xF8) == 0xF0 ? 3
                                                       : 4;
        if (extra == 4 || s.size() - i <= extra) return false;
        for (std::size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += extra + 1;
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
            if (IsValidUtf8(bytes)) return bytes;
            return converted = text::ToUtf8(text::FromUtf8(bytes));
        case Encoding::Utf16LittleEndian:
        case Encoding::Utf16BigEndian:
            return converted = Utf16AsUtf8(bytes, encoding);
        case Encoding::Undeclared:
            if (IsValidUtf8(bytes)) return bytes;
            return converted = text::AnsiToUtf8(bytes);
    }
    return bytes;
}

}  // namespace vl::html::detail
