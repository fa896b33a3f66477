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

// "localhost" (any letter case), or an IPv4 address of 127.0.0.0/8 as four decimal numbers
// without leading zeros; no other spelling of an address (octal, hexadecimal, shortened).
bool IsLoopbackHost(std::string_view host);
// Whether what comes from `url` may be trusted to the channel: https to any host (the TLS
// library's certificate and host checks), plain http only to a loopback host (a test's own
// server).
bool IsSecureOrLoopback(std::string_view url);
// An http:// or https:// address (scheme in any letter case) whose host part starts right after
// the "//": something a browser opens as a web page, and nothing the shell would take for a
// file, a program or another protocol.
bool IsWebAddress(std::u16string_view address);

}  // namespace vl::http
