// Splitting an absolute URL into what a request needs, as the system's URL cracker does.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vl::http {

struct UrlParts {
    std::string scheme;                 // lower case: "http", "https"
    std::string host;                   // without the port
    std::optional<std::uint16_t> port;  // when the URL names one
    std::string path;  // from the first "/" after the host on, query included; "/" if none
};

// nullopt when the text is not scheme://host[:port][/path]: no "://", an empty host, or a port
// that is not a number from 1 to 65535.
std::optional<UrlParts> CrackUrl(std::string_view url);

// A text as one query value: its UTF-8 bytes, each byte other than "A"-"Z", "a"-"z", "0"-"9",
// "-", "_", "." and "~" written as "%" and two upper-case hexadecimal digits, so that the value
// can neither end its parameter nor add others.
std::u16string EncodeQueryValue(std::u16string_view text);

}  // namespace vl::http
