// The encodings of more than one byte a character read into UTF-8 as the Encoding Standard reads
// them: its decoders, step by step, over its indexes (multi_byte_indexes.h). What a decoder cannot
// read is one U+FFFD, and the reading goes on as the standard says: a lead byte and a trail that
// makes no character read as one U+FFFD, and the trail is read again only when it is ASCII
// (Shift_JIS `81 20` is U+FFFD and a blank, `81 FF` one U+FFFD); a sequence cut off at the end is
// one U+FFFD. Each reads its bytes in one pass, at most four looks at a byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vl::html::detail {

// gb18030 and GBK, whose decoder is gb18030's: two-byte codes by index gb18030, four-byte codes
// by its ranges, 0x80 alone the euro sign.
std::string Gb18030AsUtf8(std::string_view bytes);
// Big5 with Hong Kong's additions; four of its pairs read as a letter and a combining mark.
std::string Big5AsUtf8(std::string_view bytes);
// EUC-JP: JIS X 0208 pairs, 0x8E and a half-width katakana, 0x8F and a JIS X 0212 pair.
std::string EucJpAsUtf8(std::string_view bytes);
// ISO-2022-JP: ASCII, JIS-Roman, half-width katakana and JIS X 0208 by escapes; an escape right
// after another, nothing read between them, reads as U+FFFD.
std::string Iso2022JpAsUtf8(std::string_view bytes);
// Shift_JIS as Windows code page 932 has it: 0x80 alone is U+0080, the user-defined rows are
// private-use code points.
std::string ShiftJisAsUtf8(std::string_view bytes);
// EUC-KR as Windows code page 949 (the unified Hangul code) has it.
std::string EucKrAsUtf8(std::string_view bytes);

enum class ByteOrder { LittleEndian, BigEndian };
// UTF-16: a lone surrogate, and an odd byte at the end, read as U+FFFD.
std::string Utf16AsUtf8(std::string_view bytes, ByteOrder order);

// The bound on the UTF-8 of `bytes` bytes read by any of them: a byte read alone gives at most
// three bytes (U+FFFD), a pair four (Big5's letter and mark, a lead and an ASCII trail).
constexpr std::size_t MostUtf8For(std::size_t bytes) {
    return 4 * bytes + 16;
}

}  // namespace vl::html::detail
