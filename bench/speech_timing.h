// What the speech benchmarks share: the text and voice they time, the direct call of libespeak-ng
// they compare against, and sinks that note when their audio began.
#pragma once

#include <espeak-ng/speak_lib.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <vector>

#include "bench/timing.h"
#include "platform/audio/null_sink.h"
#include "platform/audio/virtual_sink.h"

namespace vl::bench {

using Clock = std::chrono::steady_clock;

constexpr const char* kText = "The quick brown fox jumps over the lazy dog near the river bank.";
constexpr const char* kVoice = "gmw/en-US";

// A sink that notes when the audio of a new request first plays: the end of the first-audio time,
// and on the real-time device the moment its audio began to play, the reference for event lags.
// Only samples written after Expect count: a stop, a resume or a new notification also tell the
// device of a change, and the played clock never goes back, so a sink that has played anything
// before would otherwise take any such change for the new audio.
template <class Device>
class NotingFirstAudio : public Device {
public:
    using Device::Device;
    // Call before the request is made; `written` turns true once its first sample plays.
    void Expect() {
        from_ = this->End();
        written = false;
    }
    std::atomic<bool> written{false};
    Clock::time_point at;

protected:
    void Changed() override {
        if (!written && this->End() > from_ && !this->IsPaused()) {
            at = Clock::now();
            written = true;
        }
        Device::Changed();
    }

private:
    std::atomic<vl::audio::SampleCount> from_{0};
};
using FirstWriteSink = NotingFirstAudio<vl::audio::VirtualSink>;
using TimedNullSink = NotingFirstAudio<vl::audio::NullSink>;

// libespeak-ng called directly on kText (the library must be idle, with kVoice loaded by the
// service): microseconds to its first audio.
inline double DirectFirstAudioMicros() {
    static Clock::time_point first;
    static bool got = false;
    got = false;
    espeak_SetSynthCallback([](short*, int count, espeak_EVENT*) {
        if (count > 0 && !got) {
            first = Clock::now();
            got = true;
        }
        return got ? 1 : 0;  // enough: stop synthesising
    });
    const auto start = Clock::now();
    espeak_Synth(kText, std::strlen(kText) + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
                 nullptr);
    return std::chrono::duration<double, std::micro>(first - start).count();
}

}  // namespace vl::bench
