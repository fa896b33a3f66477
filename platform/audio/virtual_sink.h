// The device of tests and CI: nothing is heard. It either plays audio the moment it is written
// (events then arrive as fast as the engine computes them) or waits for the test to advance it.
#pragma once

#include "platform/audio/sink.h"

namespace vl::audio {

class VirtualSink : public Sink {
public:
    enum class Pace { AsWritten, Manual };

    explicit VirtualSink(int sampleRate, Pace pace = Pace::AsWritten);
    std::string DeviceName() const override { return "virtual"; }
    Pace GetPace() const { return pace_; }

    // Plays up to `samples` queued samples on the calling thread (any pace); answers how many.
    SampleCount Advance(SampleCount samples);
    // Plays everything queued.
    SampleCount AdvanceAll() { return Advance(Queued()); }
    using Sink::Queued;

protected:
    void Changed() override;

private:
    const Pace pace_;
};

}  // namespace vl::audio
