// The Encoding Standard's indexes of the encodings of more than one byte a character: each maps a
// pointer, the number a decoder computes from a character's bytes, to a code point. Each lookup
// answers 0 where the index has no code point for the pointer, and past the index's end, so a
// decoder may ask for any pointer its bytes give. The tables are generated once from the
// standard's files (multi_byte_index_*.cpp) and checked against them by the encoding tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vl::html::detail {

// Big5, Hong Kong's additions included; the only index with code points past U+FFFF.
char32_t Big5IndexCodePoint(std::size_t pointer);
char16_t EucKrIndexCodePoint(std::size_t pointer);
// The two-byte codes of gb18030 and GBK, as revised for GB18030-2022 (0xA6 0xD9 is U+FE10).
char16_t Gb18030IndexCodePoint(std::size_t pointer);
// JIS X 0208 with the NEC and IBM extensions: EUC-JP, ISO-2022-JP and Shift_JIS.
char16_t Jis0208IndexCodePoint(std::size_t pointer);
// JIS X 0212: EUC-JP's three-byte codes.
char16_t Jis0212IndexCodePoint(std::size_t pointer);

// Index gb18030 ranges: the four-byte codes of gb18030 stand for code points in runs, each run
// starting at `pointer` with `codePoint`; the runs are in increasing order of both.
struct Gb18030Range {
    std::uint32_t pointer;
    char32_t codePoint;
};
std::span<const Gb18030Range> Gb18030Ranges();

}  // namespace vl::html::detail
