// Text in a legacy encoding read into UTF-8 by the C library's converter (iconv). A sequence the
// encoding does not have, and one cut off at the end, read as U+FFFD and the reading goes on
// after it, as a browser reads a page; the output is bounded by the input (at most four bytes of
// UTF-8 for each byte read), and every turn of the loop reads at least one byte.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vl::html::detail {

// Nothing when the machine has no converter of that name.
std::optional<std::string> ConvertToUtf8(std::string_view bytes, const char* encoding);

}  // namespace vl::html::detail
