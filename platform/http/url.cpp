#include "platform/http/url.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "platform/base/text.h"

namespace vl::http {

std::optional<UrlParts> CrackUrl(std::string_view url) {
    const auto separator = url.find("://");
    if (separator == std::string_view::npos || separator == 0) return std::nullopt;
    UrlParts parts;
    for (const char c : url.substr(0, separator)) {
        if (!std::isalpha(static_cast<unsigned char>(c))) return std::nullopt;
        parts.scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    std::string_view rest = url.substr(separator + 3);
    const auto pathStart = std::min(rest.find_first_of("/?"), rest.size());
    std::string_view authority = rest.substr(0, pathStart);
    parts.path = std::string(rest.substr(pathStart));
    if (parts.path.empty() || parts.path.front() != '/') parts.path.insert(0, "/");
    if (const auto colon = authority.find(':'); colon != std::string_view::npos) {
        const std::string_view number = authority.substr(colon + 1);
        unsigned value = 0;
        const auto [end, error] =
            std::from_chars(number.data(), number.data() + number.size(), value);
        if (error != std::errc() || end != number.data() + number.size() || value == 0 ||
            value > 65535)
            return std::nullopt;
        parts.port = static_cast<std::uint16_t>(value);
        authority = authority.substr(0, colon);
    }
    if (authority.empty()) return std::nullopt;
    parts.host = std::string(authority);
    return parts;
}

std::u16string EncodeQueryValue(std::u16string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::u16string out;
    for (const char byte : text::ToUtf8(text)) {
        const auto c = static_cast<unsigned char>(byte);
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += char16_t(c);
        } else {
            out += u'%';
            out += char16_t(kHex[c >> 4]);
            out += char16_t(kHex[c & 15]);
        }
    }
    return out;
}

}  // namespace vl::http
