/*
 * Splits, judges and encodes web addresses without keeping any state. IsSecureOrLoopback takes the
 * scheme and host from CrackUrl and lets plain http pass only when IsLoopbackHost accepts that
 * host. IsWebAddress does not split: it looks only at the prefix and the character after it.
 * EncodeQueryValue works on the UTF-8 form of its text, byte by byte.
 */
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
    // With neither character found, min turns npos into the length, so the path is empty and
    // becomes "/". For h?q it becomes "/?q".
    const auto pathStart = std::min(rest.find_first_of("/?"), rest.size());
    std::string_view authority = rest.substr(0, pathStart);
    parts.path = std::string(rest.substr(pathStart));
    if (parts.path.empty() || parts.path.front() != '/') parts.path.insert(0, "/");
    if (const auto colon = authority.find(':'); colon != std::string_view::npos) {
        const std::string_view number = authority.substr(colon + 1);
        unsigned value = 0;
        const auto [end, error] =
            std::from_chars(number.data(), number.data() + number.size(), value);
        // The digits must fill the whole text after the first colon, so 8a and an empty port are
        // refused, as are 0 and 99999.
        if (error != std::errc() || end != number.data() + number.size() || value == 0 ||
            value > 65535)
            return std::nullopt;
        parts.port = static_cast<std::uint16_t>(value);
        authority = authority.substr(0, colon);
    }
    // Checked after the port is cut off, so that :80 counts as having no host.
    if (authority.empty()) return std::nullopt;
    parts.host = std::string(authority);
    return parts;
}

std::u16string EncodeQueryValue(std::u16string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::u16string out;
    for (const char byte : text::ToUtf8(text)) {
        // Unsigned, since a negative char would index before kHex. Byte C3 gives 12 and 3, thus
        // %C3.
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

bool IsLoopbackHost(std::string_view host) {
    if (text::AnsiLower(host) == "localhost") return true;
    // Four decimal numbers of 0 to 255, none with a leading zero: the one spelling of an address
    // that every reader takes alike. libcurl also reads octal ("0127" is 87), hexadecimal and
    // shortened forms ("127.1", one 32-bit number), which a stricter reading would let through as
    // loopback while the request went elsewhere.
    std::size_t at = 0;
    for (int octet = 0;; ++octet) {
        const std::size_t start = at;
        unsigned value = 0;
        // Takes three digits at most, so value stays below 1000; in 1270 the fourth digit then
        // fails the test for a dot.
        while (at < host.size() && host[at] >= '0' && host[at] <= '9' && at - start < 3)
            value = value * 10 + unsigned(host[at++] - '0');
        const std::size_t digits = at - start;
        if (digits == 0 || (digits > 1 && host[start] == '0') || value > 255) return false;
        if (octet == 0 && value != 127) return false;
        // The host must end here, which refuses a trailing dot and a fifth number.
        if (octet == 3) return at == host.size();
        if (at == host.size() || host[at] != '.') return false;
        ++at;
    }
}

bool IsSecureOrLoopback(std::string_view url) {
    const auto parts = CrackUrl(url);
    if (!parts) return false;
    return parts->scheme == "https" || (parts->scheme == "http" && IsLoopbackHost(parts->host));
}

bool IsWebAddress(std::u16string_view address) {
    for (const std::u16string_view scheme : {u"http://", u"https://"}) {
        // Strictly longer than the prefix, so that the character after it exists.
        if (address.size() > scheme.size() &&
            text::EqualsNoCase(address.substr(0, scheme.size()), scheme)) {
            const char16_t first = address[scheme.size()];
            return first != u'/' && first != u'\\' && first > u' ';
        }
    }
    return false;
}

}  // namespace vl::http
