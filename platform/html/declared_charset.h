// The encoding a page declares in its first bytes, found as browsers find it before they parse:
// a `<meta charset>`, or a `<meta http-equiv="Content-Type">` whose content names a charset,
// among the first 1,024 bytes (comments and other tags' attributes skipped, so that a charset
// written inside them declares nothing), else the encoding of an XML declaration that opens the
// page. A label browsers do not know is passed over; a `<meta>` whose charset attribute names
// none declares nothing, whatever its content says. UTF-16 declared in bytes that could be read
// as ASCII means UTF-8, and x-user-defined in a `<meta>` windows-1252, as in browsers (an XML
// declaration's x-user-defined is kept, and its label has no blank inside its quotes).
#pragma once

#include <string_view>

#include "platform/html/encoding_labels.h"

namespace vl::html::detail {

inline constexpr std::size_t kDeclarationBytes = 1024;

// The encoding the page's first bytes declare, or null.
const Encoding* DeclaredEncoding(std::string_view bytes);

// The charset a Content-Type value names ("text/html; charset=windows-1251"), as a `<meta>`'s
// content or a server's header gives it; empty when it names none.
std::string_view CharsetOfContentType(std::string_view contentType);

}  // namespace vl::html::detail
