// Text in an encoding of more than one byte a character read into UTF-8 by the C library's
// converter (iconv). A sequence the encoding does not have, and one cut off at the end, read as
// U+FFFD and the reading goes on after it, as a browser reads a page; a lone 0x80 reads as the
// standard reads it (the euro sign in GBK and gb18030, U+0080 in Shift_JIS). What the converter
// holds back at the end (a letter a mark may still join, a shift to close) is flushed until it is
// all written. The output is bounded by the input (at most four bytes of UTF-8 for each byte
// read), and every turn of the loop reads at least one byte or grows the output.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vl::html::detail {

// Nothing when the machine has no converter of that name. The output starts with `firstRoom`
// bytes (0: a guess from the input's size) and grows as the converter needs, to the bound; the
// text read is the same whatever the first room (tests start it small, or at the bound).
std::optional<std::string> ConvertToUtf8(std::string_view bytes, const char* encoding,
                                         std::size_t firstRoom = 0);

// The bound on the output for `bytes` bytes read.
constexpr std::size_t MostUtf8For(std::size_t bytes) {
    return 4 * bytes + 16;
}

}  // namespace vl::html::detail
