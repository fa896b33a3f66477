/*
 * Plays queued audio when Advance is called or, at the as-written pace, whenever the sink reports
 * a change.
 */
#include "platform/audio/virtual_sink.h"

namespace vl::audio {

VirtualSink::VirtualSink(int sampleRate, Pace pace) : Sink(sampleRate), pace_(pace) {}

SampleCount VirtualSink::Advance(SampleCount samples) {
    return PlayQueued(samples);
}

void VirtualSink::Changed() {
    if (pace_ == Pace::AsWritten) PlayQueued(Queued());
}

}  // namespace vl::audio
