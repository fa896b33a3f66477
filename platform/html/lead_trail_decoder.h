// The decoders whose characters are a byte alone or a lead byte and one trail (Big5, EUC-KR,
// Shift_JIS): the standard gives them the same steps around each encoding's own, which `Rules`
// supplies as static functions:
//
//   std::optional<Handled> Alone(Byte byte);  // a byte read alone as a character, or nullopt
//   bool IsLead(Byte byte);
//   Handled Pair(Byte lead, Byte trail);      // the pair's code points, or Handled::Error()
//
// A pair that makes no character is one error, and its trail is read again only when it is
// ASCII; a lead cut off at the end is one error.
#pragma once

#include <utility>

#include "platform/html/byte_decoder.h"

namespace vl::html::detail {

template <class Rules>
class LeadTrailDecoder {
public:
    Handled Handle(Byte byte) {
        if (byte == kEndOfQueue && lead_ != 0) {
            lead_ = 0;
            return Handled::Error();
        }
        if (byte == kEndOfQueue) return Handled::Finished();
        if (lead_ != 0) {
            const Handled pair = Rules::Pair(std::exchange(lead_, 0), byte);
            if (pair.kind == Handled::Kind::CodePoints) return pair;
            return Handled::Error(IsAsciiByte(byte) ? 1 : 0);
        }
        if (const auto alone = Rules::Alone(byte)) return *alone;
        if (Rules::IsLead(byte)) {
            lead_ = byte;
            return Handled::Continue();
        }
        return Handled::Error();
    }

private:
    Byte lead_ = 0;
};

}  // namespace vl::html::detail
