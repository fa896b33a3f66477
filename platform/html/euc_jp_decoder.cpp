// The EUC-JP decoder: pairs of 0xA1-0xFE by index jis0208, 0x8E and a half-width katakana, and
// 0x8F before a pair of index jis0212.
#include <utility>

#include "platform/html/byte_decoder.h"
#include "platform/html/multi_byte_indexes.h"

namespace vl::html::detail {
namespace {

// Takes one byte at a time and keeps the unfinished character between calls; a lead_ of 0 means
// that none is pending.
class EucJpDecoder {
public:
    Handled Handle(Byte byte) {
        // Input that ends inside a character gives one error; with the lead cleared, the next end
        // of queue finishes.
        if (byte == kEndOfQueue && lead_ != 0) {
            lead_ = 0;
            return Handled::Error();
        }
        if (byte == kEndOfQueue) return Handled::Finished();
        // 0x8E 0xB1 gives 0xFF61 + 0x10 = U+FF71.
        if (lead_ == 0x8E && InRange(byte, 0xA1, 0xDF)) {
            lead_ = 0;
            return Handled::CodePoint(char32_t(0xFF61 - 0xA1 + byte));
        }
        // The second of three bytes becomes the lead, and the flag remembers which index the pair
        // belongs to.
        if (lead_ == 0x8F && InRange(byte, 0xA1, 0xFE)) {
            jis0212_ = true;
            lead_ = byte;
            return Handled::Continue();
        }
        if (lead_ != 0) {
            const Byte lead = std::exchange(lead_, 0);
            char16_t codePoint = 0;
            if (InRange(lead, 0xA1, 0xFE) && InRange(byte, 0xA1, 0xFE)) {
                // Rows hold 94 cells: 0xA4 0xA2 gives 3 * 94 + 1 = 283, which is U+3042 in
                // jis0208.
                const auto pointer = std::size_t((lead - 0xA1) * 94 + byte - 0xA1);
                codePoint =
                    jis0212_ ? Jis0212IndexCodePoint(pointer) : Jis0208IndexCodePoint(pointer);
            }
            jis0212_ = false;
            if (codePoint != 0) return Handled::CodePoint(codePoint);
            // As in the Encoding Standard, an ASCII byte that breaks a pair is read again by
            // itself, so it is not lost with the lead.
            return Handled::Error(IsAsciiByte(byte) ? 1 : 0);
        }
        if (IsAsciiByte(byte)) return Handled::CodePoint(char32_t(byte));
        if (byte == 0x8E || byte == 0x8F || InRange(byte, 0xA1, 0xFE)) {
            lead_ = byte;
            return Handled::Continue();
        }
        return Handled::Error();
    }

private:
    Byte lead_ = 0;
    bool jis0212_ = false;  // the lead followed 0x8F
};

}  // namespace

std::string EucJpAsUtf8(std::string_view bytes) {
    return RunDecoder(EucJpDecoder{}, bytes);
}

}  // namespace vl::html::detail
