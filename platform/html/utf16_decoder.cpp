// The shared UTF-16 decoder: two bytes a code unit, in the byte order given; a lead surrogate and
// a trail surrogate are one code point, and a surrogate without its partner is an error (the unit
// after a lone lead surrogate is read again).
#include <optional>
#include <utility>

#include "platform/html/byte_decoder.h"

namespace vl::html::detail {
namespace {

class Utf16Decoder {
public:
    explicit Utf16Decoder(ByteOrder order) : bigEndian_(order == ByteOrder::BigEndian) {}

    Handled Handle(Byte byte) {
        if (byte == kEndOfQueue && (leadByte_ || leadSurrogate_)) {
            leadByte_.reset();
            leadSurrogate_.reset();
            return Handled::Error();
        }
        if (byte == kEndOfQueue) return Handled::Finished();
        if (!leadByte_) {
            leadByte_ = byte;
            return Handled::Continue();
        }
        const Byte leadByte = *std::exchange(leadByte_, std::nullopt);
        const char16_t codeUnit =
            bigEndian_ ? char16_t(leadByte << 8 | byte) : char16_t(byte << 8 | leadByte);
        if (leadSurrogate_) {
            const char16_t leadSurrogate = *std::exchange(leadSurrogate_, std::nullopt);
            if (codeUnit >= 0xDC00 && codeUnit <= 0xDFFF)
                return Handled::CodePoint(0x10000 + ((char32_t(leadSurrogate) - 0xD800) << 10) +
                                          (codeUnit - 0xDC00));
            return Handled::Error(2);  // the unit is read again
        }
        if (codeUnit >= 0xD800 && codeUnit <= 0xDBFF) {
            leadSurrogate_ = codeUnit;
            return Handled::Continue();
        }
        if (codeUnit >= 0xDC00 && codeUnit <= 0xDFFF) return Handled::Error();
        return Handled::CodePoint(codeUnit);
    }

private:
    const bool bigEndian_;
    std::optional<Byte> leadByte_;
    std::optional<char16_t> leadSurrogate_;
};

}  // namespace

std::string Utf16AsUtf8(std::string_view bytes, ByteOrder order) {
    return RunDecoder(Utf16Decoder(order), bytes);
}

}  // namespace vl::html::detail
