// How a page's bytes are read as text: the parser takes UTF-8, and a page comes in whatever its
// author saved it in. The encoding is decided as browsers decide it for a page:
//
// 1. A byte order mark: EF BB BF is UTF-8 (a malformed sequence then reads as U+FFFD), FF FE is
//    UTF-16 little endian and FE FF UTF-16 big endian (a lone surrogate, or an odd byte at the
//    end, reads as U+FFFD), whatever the page or its server says.
// 2. The charset its server named in the page's Content-Type, by a label browsers know.
// 3. The encoding the page declares in its first 1,024 bytes (declared_charset.h).
// 4. UTF-8 when the bytes are well-formed UTF-8.
// 5. For a page that declares nothing, the encoding of more than one byte a character that its
//    bytes are detected in (detected_charset.h): Shift_JIS, EUC-JP, Big5, gb18030, EUC-KR.
// 6. Else Windows-1252, the encoding of the pages a Windows user writes without saying so.
//
// A label browsers do not know is passed over. Every encoding is read as the Encoding Standard
// reads it: single-byte encodings by its indexes (single_byte_indexes.h), one character a byte;
// the others, UTF-16 among them, by its decoders over its indexes (multi_byte_decoders.h). UTF-8
// is read by the one reader of platform/base (text.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vl::html::detail {

struct Encoding;

// The page's text as UTF-8, without its byte order mark: a view into `bytes` when they are
// UTF-8 already, else into `converted`, which holds the conversion. `contentType` is the
// Content-Type its server sent ("text/html; charset=windows-1251"), empty for a file.
std::string_view PageTextAsUtf8(std::string_view bytes, std::string& converted,
                                std::string_view contentType = {});

// The bytes read in `encoding`, whatever they start with (no byte order mark is looked for);
// nothing for a single-byte encoding that has no index.
std::optional<std::string> DecodedAsUtf8(std::string_view bytes, const Encoding& encoding);

}  // namespace vl::html::detail
