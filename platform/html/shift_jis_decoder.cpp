// The Shift_JIS decoder: ASCII and U+0080 alone, half-width katakana 0xA1-0xDF alone, and a lead
// 0x81-0x9F or 0xE0-0xFC with a trail 0x40-0x7E or 0x80-0xFC by index jis0208, but for the
// user-defined rows, which are private-use code points.
#include <optional>

#include "platform/html/lead_trail_decoder.h"
#include "platform/html/multi_byte_indexes.h"

namespace vl::html::detail {
namespace {

struct ShiftJisRules {
    static std::optional<Handled> Alone(Byte byte) {
        if (IsAsciiByte(byte) || byte == 0x80) return Handled::CodePoint(char32_t(byte));
        if (InRange(byte, 0xA1, 0xDF)) return Handled::CodePoint(char32_t(0xFF61 - 0xA1 + byte));
        return std::nullopt;
    }

    static bool IsLead(Byte byte) { return InRange(byte, 0x81, 0x9F) || InRange(byte, 0xE0, 0xFC); }

    static Handled Pair(Byte lead, Byte byte) {
        if (!InRange(byte, 0x40, 0x7E) && !InRange(byte, 0x80, 0xFC)) return Handled::Error();
        const Byte offset = byte < 0x7F ? 0x40 : 0x41;
        const Byte leadOffset = lead < 0xA0 ? 0x81 : 0xC1;
        const auto pointer = std::size_t((lead - leadOffset) * 188 + byte - offset);
        if (pointer >= 8836 && pointer <= 10715)
            return Handled::CodePoint(char32_t(0xE000 - 8836 + pointer));
        if (const char16_t codePoint = Jis0208IndexCodePoint(pointer))
            return Handled::CodePoint(codePoint);
        return Handled::Error();
    }
};

}  // namespace

std::string ShiftJisAsUtf8(std::string_view bytes) {
    return RunDecoder(LeadTrailDecoder<ShiftJisRules>{}, bytes);
}

}  // namespace vl::html::detail
