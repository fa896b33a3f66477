// Places a caller's marks on the audio by text position. The synthesiser reports where words
// begin in the text and in the audio, but not one report per written word: numbers and
// abbreviations give several, hyphens and punctuation may give none. So each mark is placed at
// the audio of the first reported word at or after the mark's text position, and marks after the
// last reported word at the end of the audio. Every mark is placed exactly once, in text order,
// and never earlier in the audio than the mark before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/synth/request.h"

namespace vl::synth {

struct PlacedMark {
    std::size_t index;  // in the caller's list
    Mark mark;
    std::uint64_t sample;  // from the start of the text's audio
};

class MarkMapper {
public:
    explicit MarkMapper(const std::vector<Mark>& marks);
    // A word that begins at text offset `offset` begins in the audio at `sample`: answers the
    // marks placed by it.
    std::vector<PlacedMark> AtWord(std::size_t offset, std::uint64_t sample);
    // The audio ended at `sample`: answers every mark not yet placed.
    std::vector<PlacedMark> AtEnd(std::uint64_t sample);

private:
    std::vector<PlacedMark> PlaceUpTo(std::size_t offset, std::uint64_t sample);

    std::vector<PlacedMark> order_;  // by text offset, then caller order
    std::size_t next_ = 0;
    std::uint64_t lastSample_ = 0;
};

// The text as the synthesiser takes it (UTF-8), and the way back from the synthesiser's text
// positions (1-based code points) to UTF-16 offsets.
class SynthText {
public:
    explicit SynthText(std::u16string_view text);
    const std::string& Utf8() const { return utf8_; }
    // The UTF-16 offset of a 1-based code point position; positions past the end give the length.
    std::size_t OffsetOf(int position) const;

private:
    std::string utf8_;
    std::vector<std::size_t> offsets_;  // code point i (0-based) begins at offsets_[i]
};

}  // namespace vl::synth
