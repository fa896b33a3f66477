// What callers of the speech service ask for: text in segments, each with its own prosody and its
// own marks (bookmarks, index markers) placed by UTF-16 offset in the segment's text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/audio/sink.h"

namespace vl::synth {

// In the synthesiser's own units; out-of-range values are clamped.
struct Prosody {
    int rate = 175;    // words per minute, 80..450
    int pitch = 50;    // 0..100
    int volume = 100;  // 0..200, 100 = normal
};

// A point in the text that the caller wants to hear about: reported when the audio reaches the
// first word at or after `offset` (UTF-16 units into the segment's text), or the segment's end.
struct Mark {
    std::size_t offset = 0;
    std::int64_t tag = 0;  // the caller's own value, handed back in the event
};

struct Segment {
    std::u16string text;
    std::vector<Mark> marks;
    Prosody prosody;
};

struct Request {
    // A voice of SpeechService::Voices() by name, identifier or language; empty = "en".
    std::string voice;
    // A variant of SpeechService::Variants() by id ("f3", "m2"...); empty = the voice as it is.
    std::string variant;
    std::vector<Segment> segments;
};

using RequestId = std::uint64_t;  // 0 = refused

struct MarkEvent {
    RequestId request;
    std::size_t segment;  // which segment the mark belongs to
    std::size_t index;    // the mark's index in that segment's list
    std::int64_t tag;
    audio::SampleCount position;  // on the sink's played clock
};

// Called on the channel's event thread, one at a time, in order. A listener may call the channel
// (Speak, Stop, Pause...) but must not destroy it.
struct Listener {
    std::function<void(const MarkEvent&)> onMark;
    std::function<void(RequestId)> onDone;  // the request's audio has all been played
};

}  // namespace vl::synth
