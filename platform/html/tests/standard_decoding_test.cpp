// Every multi-byte encoding, and UTF-16, against the Encoding Standard's own decoders over its own
// index files (standard_decoders.h, through the oracle of decoding_oracle.h): every pair of bytes
// of each, and every longer sequence where the standard's decoder still holds something after two
// bytes: gb18030's four-byte codes, EUC-JP's 0x8F codes, ISO-2022-JP's escapes and its pairs in
// each of its states, UTF-16's surrogates. (A pair of Big5, EUC-KR or Shift_JIS always ends in
// the decoder's first state, the trail read again when it is ASCII, so pairs are all they have.)
//
// The sequences of a row go through both decoders as one text, each after a separator that
// brings every decoder back to its first state (a blank line, which the standard reads again
// after any broken sequence; ISO-2022-JP's return to ASCII before it): each is read as it would
// be alone. When the texts differ, the first sequence that reads otherwise alone is named.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "platform/html/encoding_labels.h"
#include "platform/html/tests/decoding_oracle.h"

namespace vl::html::testing {
namespace {

// Hands each sequence of a space to `each`, in turn.
using Each = std::function<void(std::string_view)>;

std::string Bytes(std::initializer_list<int> bytes) {
    std::string s;
    for (const int b : bytes)
        s += char(b);
    return s;
}

void EveryPair(const Each& each, const std::string& before = {}) {
    std::string sequence = before + "..";
    for (int first = 0; first < 256; ++first) {
        for (int second = 0; second < 256; ++second) {
            sequence[before.size()] = char(first);
            sequence[before.size() + 1] = char(second);
            each(sequence);
        }
    }
}

// A lead and a digit, then every byte: where a four-byte code goes on or breaks off.
void Gb18030ThirdBytes(const Each& each) {
    for (int lead = 0x81; lead <= 0xFE; ++lead)
        for (int digit = 0x30; digit <= 0x39; ++digit)
            for (int third = 0; third < 256; ++third)
                each(Bytes({lead, digit, third}));
}

// Every four-byte code: the ranges and the codes past them.
void Gb18030FourByteCodes(const Each& each) {
    std::string code = "....";
    for (int first = 0x81; first <= 0xFE; ++first) {
        for (int second = 0x30; second <= 0x39; ++second) {
            for (int third = 0x81; third <= 0xFE; ++third) {
                for (int fourth = 0x30; fourth <= 0x39; ++fourth) {
                    code = {char(first), char(second), char(third), char(fourth)};
                    each(code);
                }
            }
        }
    }
}

// Every fourth byte after the starts of codes at the ends of the ranges.
void Gb18030FourthBytes(const Each& each) {
    for (const int first : {0x81, 0x84, 0x85, 0x8F, 0x90, 0xE3, 0xE4, 0xFE})
        for (const int second : {0x30, 0x31, 0x39})
            for (const int third : {0x81, 0xA4, 0xA5, 0xFE})
                for (int fourth = 0; fourth < 256; ++fourth)
                    each(Bytes({first, second, third, fourth}));
}

// In each state an escape chooses (and in the first, with none), every pair and every escape
// sequence: the state's characters, and an escape after an escape.
void Iso2022JpInEveryState(const Each& each) {
    for (const std::string escape : {"", "\x1B(J", "\x1B(I", "\x1B$B", "\x1B$@"}) {
        EveryPair(each, escape);
        EveryPair(each, escape + "\x1B");
    }
}

// Every surrogate before and after a unit of each kind, in the byte order.
void Utf16Surrogates(const Each& each, bool bigEndian) {
    const auto unit = [bigEndian](int u) {
        return bigEndian ? Bytes({u >> 8, u & 0xFF}) : Bytes({u & 0xFF, u >> 8});
    };
    for (int surrogate = 0xD800; surrogate <= 0xDFFF; ++surrogate) {
        for (const int other : {0x0041, 0xD7FF, 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xE000, 0xFFFF}) {
            each(unit(surrogate) + unit(other));
            each(unit(other) + unit(surrogate));
        }
    }
}

struct Space {
    const char* label;
    const char* what;
    std::function<void(const Each&)> sequences;
};

// The separator after each sequence, which leaves the decoder in its first state.
std::string Separator(const detail::Encoding& encoding) {
    if (encoding.decoder == detail::Decoder::Iso2022Jp) return "\x1B(B\n";
    if (encoding.decoder == detail::Decoder::Utf16LittleEndian) return std::string("\n\0", 2);
    if (encoding.decoder == detail::Decoder::Utf16BigEndian) return std::string("\0\n", 2);
    return "\n";
}

TEST(StandardDecoding, EveryPairAndLongerSequenceReadsAsTheStandardReadsIt) {
    const auto pairs = [](const Each& each) { EveryPair(each); };
    const Space kSpaces[] = {
        {"gb18030", "every pair", pairs},
        {"gb18030", "a lead, a digit and every byte", Gb18030ThirdBytes},
        {"gb18030", "every four-byte code", Gb18030FourByteCodes},
        {"gb18030", "every fourth byte after codes at the ranges' ends", Gb18030FourthBytes},
        {"gbk", "every pair", pairs},
        {"big5", "every pair", pairs},
        {"euc-jp", "every pair", pairs},
        {"euc-jp", "0x8F and every pair", [](const Each& each) { EveryPair(each, "\x8F"); }},
        {"iso-2022-jp", "every pair and escape in every state", Iso2022JpInEveryState},
        {"shift_jis", "every pair", pairs},
        {"euc-kr", "every pair", pairs},
        {"utf-16le", "every unit", pairs},
        {"utf-16le", "surrogates beside units of each kind",
         [](const Each& each) { Utf16Surrogates(each, false); }},
        {"utf-16be", "every unit", pairs},
        {"utf-16be", "surrogates beside units of each kind",
         [](const Each& each) { Utf16Surrogates(each, true); }},
    };
    for (const Space& space : kSpaces) {
        const auto* encoding = detail::EncodingOfLabel(space.label);
        ASSERT_NE(encoding, nullptr) << space.label;
        const std::string separator = Separator(*encoding);
        std::string text;
        space.sequences([&](std::string_view sequence) { (text += sequence) += separator; });
        const std::string wrong = CheckDecoding(*encoding, text);
        if (wrong.empty()) continue;
        // The first sequence that reads otherwise alone.
        std::string alone;
        space.sequences([&](std::string_view sequence) {
            if (alone.empty()) {
                alone = CheckDecoding(*encoding, std::string(sequence) + separator);
                if (!alone.empty()) alone = "bytes " + HexAround(sequence, 0) + "alone: " + alone;
            }
        });
        ADD_FAILURE() << space.label << ", " << space.what << ": " << wrong << "\n" << alone;
    }
}

}  // namespace
}  // namespace vl::html::testing
