// The events a voice reports, and the interest masks that choose them (bit N stands for event N).
#pragma once

#include <cstdint>
#include <string>

#include "platform/audio/sink.h"

namespace vl::sapi {

enum EventId : int {
    SPEI_START_INPUT_STREAM = 1,
    SPEI_END_INPUT_STREAM = 2,
    SPEI_VOICE_CHANGE = 3,
    SPEI_TTS_BOOKMARK = 4,
    SPEI_WORD_BOUNDARY = 5,
    SPEI_PHONEME = 6,
    SPEI_SENTENCE_BOUNDARY = 7,
    SPEI_VISEME = 8,
    SPEI_TTS_AUDIO_LEVEL = 9,
};

constexpr std::uint64_t SPFEI(int id) {
    return std::uint64_t{1} << id;
}
// Two reserved bits are always part of a valid mask.
constexpr std::uint64_t SPFEI_FLAGCHECK = SPFEI(30) | SPFEI(33);
// Events 1 to 15 are the speech events.
constexpr std::uint64_t SPFEI_ALL_TTS_EVENTS = 0xFFFEu | SPFEI_FLAGCHECK;

struct Event {
    EventId id;
    std::uint64_t streamNumber;   // the Speak call it belongs to
    audio::SampleCount position;  // on the voice's played clock
    std::u16string bookmark;      // SPEI_TTS_BOOKMARK: the mark's text
};

}  // namespace vl::sapi
