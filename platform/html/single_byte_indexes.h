// The single-byte encodings as browsers read them: each byte past ASCII is one code point, by the
// Encoding Standard's index of the encoding, and a byte the index leaves out reads as U+FFFD. No
// byte combines with the next (the C library's converters for Windows-1255 and 1258 join a letter
// and its marks into one character, which a browser never does).
#pragma once

#include <array>
#include <string_view>

namespace vl::html::detail {

// The code points of bytes 0x80-0xFF; 0 where the index has none.
using SingleByteIndex = std::array<char16_t, 128>;

// The index of the single-byte encoding of this name (as Encoding::name gives it), or null.
const SingleByteIndex* SingleByteIndexOf(std::string_view encodingName);

}  // namespace vl::html::detail
