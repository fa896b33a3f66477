// The gb18030 decoder (GBK's too): a lead byte 0x81-0xFE, then a trail that ends a two-byte code,
// or a digit that starts a four-byte one (lead, digit, 0x81-0xFE, digit).
#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/html/byte_decoder.h"
#include "platform/html/multi_byte_indexes.h"

namespace vl::html::detail {
namespace {

// Index gb18030 ranges code point: the code point a four-byte code's pointer stands for, or 0.
char32_t Gb18030RangesCodePoint(std::uint32_t pointer) {
    if ((pointer > 39419 && pointer < 189000) || pointer > 1237575) return 0;
    // The one pointer the ranges leave out, for GB18030-2005's mapping of U+E7C7.
    if (pointer == 7457) return U'\uE7C7';
    const auto ranges = Gb18030Ranges();
    // The last range that starts at or before the pointer.
    const auto after = std::upper_bound(
        ranges.begin(), ranges.end(), pointer,
        [](std::uint32_t p, const Gb18030Range& range) { return p < range.pointer; });
    const Gb18030Range& range = *(after - 1);  // the first range starts at pointer 0
    return range.codePoint + (pointer - range.pointer);
}

class Gb18030Decoder {
public:
    Handled Handle(Byte byte) {
        if (byte == kEndOfQueue && first_ == 0 && second_ == 0 && third_ == 0)
            return Handled::Finished();
        if (byte == kEndOfQueue) {
            first_ = second_ = third_ = 0;
            return Handled::Error();
        }
        if (third_ != 0) {
            if (!InRange(byte, 0x30, 0x39)) {
                // The second and third bytes, and this one, are read again.
                first_ = second_ = third_ = 0;
                return Handled::Error(3);
            }
            const auto pointer = std::uint32_t(((first_ - 0x81) * (10 * 126 * 10)) +
                                               ((second_ - 0x30) * (10 * 126)) +
                                               ((third_ - 0x81) * 10) + byte - 0x30);
            first_ = second_ = third_ = 0;
            const char32_t codePoint = Gb18030RangesCodePoint(pointer);
            if (codePoint == 0) return Handled::Error();
            return Handled::CodePoint(codePoint);
        }
        if (second_ != 0) {
            if (InRange(byte, 0x81, 0xFE)) {
                third_ = byte;
                return Handled::Continue();
            }
            first_ = second_ = 0;
            return Handled::Error(2);  // the second byte and this one
        }
        if (first_ != 0) {
            if (InRange(byte, 0x30, 0x39)) {
                second_ = byte;
                return Handled::Continue();
            }
            const Byte lead = std::exchange(first_, 0);
            const Byte offset = byte < 0x7F ? 0x40 : 0x41;
            char16_t codePoint = 0;
            if (InRange(byte, 0x40, 0x7E) || InRange(byte, 0x80, 0xFE))
                codePoint = Gb18030IndexCodePoint(std::size_t((lead - 0x81) * 190 + byte - offset));
            if (codePoint != 0) return Handled::CodePoint(codePoint);
            return Handled::Error(IsAsciiByte(byte) ? 1 : 0);
        }
        if (IsAsciiByte(byte)) return Handled::CodePoint(char32_t(byte));
        if (byte == 0x80) return Handled::CodePoint(U'\u20AC');
        if (InRange(byte, 0x81, 0xFE)) {
            first_ = byte;
            return Handled::Continue();
        }
        return Handled::Error();
    }

private:
    Byte first_ = 0;
    Byte second_ = 0;
    Byte third_ = 0;
};

}  // namespace

std::string Gb18030AsUtf8(std::string_view bytes) {
    return RunDecoder(Gb18030Decoder{}, bytes);
}

}  // namespace vl::html::detail
