// How a page's bytes are read as text: the parser takes UTF-8, and a page comes in whatever its
// author saved it in.
//
// A byte order mark decides first, as browsers let it decide before any charset the page
// declares: EF BB BF is UTF-8 (a malformed sequence then reads as U+FFFD), FF FE is UTF-16 little
// endian and FE FF UTF-16 big endian (a lone surrogate, or an odd byte at the end, reads as
// U+FFFD). Without one, bytes that are well-formed UTF-8 are UTF-8 and any others are
// Windows-1252, the encoding of the pages a Windows user writes without saying so.
#pragma once

#include <string>
#include <string_view>

namespace vl::html::detail {

// The page's text as UTF-8, without its byte order mark: a view into `bytes` when they are
// UTF-8 already, else into `converted`, which holds the conversion.
std::string_view PageTextAsUtf8(std::string_view bytes, std::string& converted);

}  // namespace vl::html::detail
