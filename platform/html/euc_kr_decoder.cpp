// The EUC-KR decoder: ASCII alone, and a lead byte 0x81-0xFE with a trail 0x41-0xFE by index
// EUC-KR.
#include <optional>

#include "platform/html/lead_trail_decoder.h"
#include "platform/html/multi_byte_indexes.h"

namespace vl::html::detail {
namespace {

struct EucKrRules {
    static std::optional<Handled> Alone(Byte byte) {
        if (IsAsciiByte(byte)) return Handled::CodePoint(char32_t(byte));
        return std::nullopt;
    }

    static bool IsLead(Byte byte) { return InRange(byte, 0x81, 0xFE); }

    static Handled Pair(Byte lead, Byte byte) {
        if (!InRange(byte, 0x41, 0xFE)) return Handled::Error();
        if (const char16_t codePoint =
                EucKrIndexCodePoint(std::size_t((lead - 0x81) * 190 + byte - 0x41)))
            return Handled::CodePoint(codePoint);
        return Handled::Error();
    }
};

}  // namespace

std::string EucKrAsUtf8(std::string_view bytes) {
    return RunDecoder(LeadTrailDecoder<EucKrRules>{}, bytes);
}

}  // namespace vl::html::detail
