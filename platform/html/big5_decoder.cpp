// The Big5 decoder: ASCII alone, and a lead byte 0x81-0xFE with a trail 0x40-0x7E or 0xA1-0xFE
// by index Big5, Hong Kong's additions included.
#include <optional>

#include "platform/html/lead_trail_decoder.h"
#include "platform/html/multi_byte_indexes.h"

namespace vl::html::detail {
namespace {

struct Big5Rules {
    static std::optional<Handled> Alone(Byte byte) {
        if (IsAsciiByte(byte)) return Handled::CodePoint(char32_t(byte));
        return std::nullopt;
    }

    static bool IsLead(Byte byte) { return InRange(byte, 0x81, 0xFE); }

    static Handled Pair(Byte lead, Byte byte) {
        if (!InRange(byte, 0x40, 0x7E) && !InRange(byte, 0xA1, 0xFE)) return Handled::Error();
        const Byte offset = byte < 0x7F ? 0x40 : 0x62;
        const auto pointer = std::size_t((lead - 0x81) * 157 + byte - offset);
        // Four codes are a letter and a combining mark, which no code point is alone.
        switch (pointer) {
            case 1133:
                return Handled::CodePoint(U'\u00CA', U'\u0304');
            case 1135:
                return Handled::CodePoint(U'\u00CA', U'\u030C');
            case 1164:
                return Handled::CodePoint(U'\u00EA', U'\u0304');
            case 1166:
                return Handled::CodePoint(U'\u00EA', U'\u030C');
        }
        if (const char32_t codePoint = Big5IndexCodePoint(pointer))
            return Handled::CodePoint(codePoint);
        return Handled::Error();
    }
};

}  // namespace

std::string Big5AsUtf8(std::string_view bytes) {
    return RunDecoder(LeadTrailDecoder<Big5Rules>{}, bytes);
}

}  // namespace vl::html::detail
