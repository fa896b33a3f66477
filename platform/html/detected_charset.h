// The encoding of a page that says nothing of its own, detected from its bytes as browsers detect
// it: by uchardet, whose answer is taken only where it names an encoding of more than one byte a
// character that the Encoding Standard knows (Shift_JIS, EUC-JP, Big5, gb18030 and GBK, EUC-KR).
// Those it finds by state machines that a single byte the encoding does not allow rules out, so
// that Western text is never taken for them. Its guesses among single-byte encodings are not
// taken: a short text of accented Latin letters fits many code pages ("résumé" is as good
// ISO-8859-2 to it), and a wrong guess would turn a Windows user's page into other letters.
#pragma once

#include <string_view>

#include "platform/html/encoding_labels.h"

namespace vl::html::detail {

// How far into the bytes the detector looks: from the first byte past ASCII (the markup before
// it tells nothing), at most this many bytes, which are far more than it needs to be sure.
inline constexpr std::size_t kDetectionBytes = 64 * 1024;

// The multi-byte encoding the bytes are in, or null where the detector is unsure or names
// another.
const Encoding* DetectedEncoding(std::string_view bytes);

}  // namespace vl::html::detail
