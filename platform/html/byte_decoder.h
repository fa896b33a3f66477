// How a decoder of the Encoding Standard is run over a page's bytes: the standard's "process a
// queue" with the replacement error mode. A decoder is a small class with one handler,
//
//   Handled Handle(Byte byte);  // a byte 0x00-0xFF, or kEndOfQueue once the bytes are read
//
// whose branches are the steps of the standard's decoder for its encoding, in the standard's
// order. It answers one of four things: continue (the byte is held, as a lead or a shift),
// code points (one, or Big5's two for a letter and its mark), an error (read as one U+FFFD), or
// finished (only at the end). An error may give back the last bytes read ("restore" them to the
// queue), which are then read again.
//
// An error that gives bytes back gives back at most three, and has read for good a byte before
// them that it never gives back (a lead, or an escape's ESC), a different one for each such
// error: so at most three bytes are given back for each byte of the input, every byte is read at
// most four times, and RunDecoder bounds its turns by that.
//
//   std::string Gb18030AsUtf8(std::string_view bytes) {
//       return RunDecoder(Gb18030Decoder{}, bytes);
//   }
//
// The decoders of a lead and one trail share their steps (lead_trail_decoder.h).
#pragma once

#include <string>
#include <string_view>

#include "platform/base/check.h"
#include "platform/base/text.h"
#include "platform/html/multi_byte_decoders.h"

namespace vl::html::detail {

using Byte = int;  // 0x00-0xFF, or kEndOfQueue
constexpr Byte kEndOfQueue = -1;

constexpr bool IsAsciiByte(Byte byte) {
    return byte >= 0x00 && byte <= 0x7F;
}

constexpr bool InRange(Byte byte, Byte first, Byte last) {
    return byte >= first && byte <= last;
}

// A handler's answer to one byte.
struct Handled {
    enum class Kind { Continue, CodePoints, Error, Finished };
    Kind kind;
    char32_t first = 0;   // the code points, for CodePoints
    char32_t second = 0;  // 0 for one
    int restore = 0;      // for Error: how many of the bytes read last are read again

    static Handled Continue() { return {Kind::Continue}; }
    static Handled CodePoint(char32_t codePoint, char32_t then = 0) {
        return {Kind::CodePoints, codePoint, then};
    }
    static Handled Error(int restore = 0) { return {Kind::Error, 0, 0, restore}; }
    static Handled Finished() { return {Kind::Finished}; }
};

template <class Decoder>
std::string RunDecoder(Decoder decoder, std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2 + 16);
    std::size_t at = 0;
    // Four reads a byte and the end read a few times over (a restored lead before it).
    const std::size_t turns = 4 * bytes.size() + 4;
    for (std::size_t turn = 0; turn < turns; ++turn) {
        const bool atEnd = at == bytes.size();
        const Handled handled =
            decoder.Handle(atEnd ? kEndOfQueue : Byte(static_cast<unsigned char>(bytes[at])));
        if (!atEnd) ++at;
        switch (handled.kind) {
            case Handled::Kind::Continue:
                break;
            case Handled::Kind::CodePoints:
                text::AppendUtf8(out, handled.first);
                if (handled.second) text::AppendUtf8(out, handled.second);
                break;
            case Handled::Kind::Error:
                VL_CHECK(std::size_t(handled.restore) <= at, "gave back more than was read");
                out += "\xEF\xBF\xBD";
                at -= std::size_t(handled.restore);
                break;
            case Handled::Kind::Finished:
                VL_CHECK(out.size() <= MostUtf8For(bytes.size()), "decoded past the bound");
                return out;
        }
    }
    VL_CHECK(false, "a decoder read a byte more than four times");
    return out;
}

}  // namespace vl::html::detail
