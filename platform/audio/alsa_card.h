// One ALSA playback output as the sound card's sink drives it (alsa_sink.cpp): 16-bit mono at the
// speech's rate with a short buffer, never waited for except by Drain, since the sink paces itself
// on the layer clock. Not even its opening waits: an output another opener holds (a hardware
// output admits one) answers at once that it is busy.
//
// Each call mends what ALSA mends (an underrun, a suspended card) and goes on. It answers a
// failure only for a fault snd_pcm_recover cannot mend, such as a device that is gone (-ENODEV, a
// USB headset pulled out): the output is then of no more use, and only the destructor may follow.
#pragma once

#include <alsa/asoundlib.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/audio/sink.h"
#include "platform/base/result.h"

namespace vl::audio {

class AlsaCard {
public:
    // What the device chose when asked for a buffer of about `latencyMicros`.
    struct Setup {
        SampleCount buffer = 0;  // the most it holds
        SampleCount period = 0;
        // How far ahead of the layer clock it is handed audio: the latency asked for, within its
        // buffer. It is also its start threshold, so that a fresh start has that much ahead of it.
        SampleCount ahead = 0;
    };
    // A negative errno, as ALSA answers it.
    using Fault = int;
    // The card is ready for the next sound.
    struct Ready {};
    // Why an output did not open.
    struct Refusal {
        Fault fault = 0;
        std::string message;  // names the output and says why
        // Held by another opener (this process's own among them): free again once it lets go.
        bool Busy() const;
    };

    // True when `name` opens now, without waiting for a card another program holds.
    static bool Opens(const std::string& name);
    // Opens `name` and sets it up, without waiting for a card another opener holds.
    static Result<std::unique_ptr<AlsaCard>, Refusal> Open(const std::string& name, int sampleRate,
                                                           unsigned latencyMicros);
    ~AlsaCard();  // what it holds is dropped
    AlsaCard(const AlsaCard&) = delete;
    AlsaCard& operator=(const AlsaCard&) = delete;

    const std::string& name() const { return name_; }
    const Setup& setup() const { return setup_; }

    // Hands over as many of `samples` as it has room for now, and has it play them: on a start
    // threshold it has not reached (a sound shorter than it, after a pause, a stop or an
    // underrun), it is started here. Answers how many it took.
    Result<SampleCount, Fault> Give(std::span<const std::int16_t> samples);
    // How many of the samples given it has not played yet: 0 once it ran dry.
    Result<SampleCount, Fault> Held();
    // Waits until it has played what it holds (as long as that lasts), so that it stops at the
    // sound's last sample rather than running dry past it.
    Result<Ready, Fault> Drain();
    // Drops what it holds unplayed.
    Result<Ready, Fault> Drop();

private:
    AlsaCard(snd_pcm_t* pcm, std::string name, Setup setup)
        : pcm_(pcm), name_(std::move(name)), setup_(setup) {}
    // Mends an underrun or a suspend; a failure is a fault it could not mend.
    Result<Ready, Fault> Mend(long error);

    snd_pcm_t* pcm_;
    std::string name_;
    Setup setup_;
};

}  // namespace vl::audio
