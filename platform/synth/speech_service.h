// The one speech synthesis service of the process (libespeak-ng keeps one global state, so every
// engine of the process shares it). Callers open a channel over an audio sink; the service's
// worker synthesises the channels' requests one after another into their sinks, and each
// channel reports the caller's marks when the sink's played clock reaches their audio, never
// when they are computed.
//
//   auto& service = SpeechService::Instance();
//   auto channel = service.OpenChannel();            // the default audio device
//   Request r{"en-us", "", {{u"Hello world", {{0, 0}, {6, 1}}, {}}}};
//   channel->Speak(r, {.onMark = [](const MarkEvent& e) { ... }, .onDone = [](RequestId) {}});
//
// Nothing else in the process may call libespeak-ng while the service is busy.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/sink.h"
#include "platform/synth/request.h"
#include "platform/synth/voices.h"
#include "platform/win/clock.h"

namespace vl::synth {

class ChannelState;
class Worker;

// One caller's speech: its requests play in order on its sink; its events arrive on its own
// event thread. A stop concerns this channel alone.
class Channel {
public:
    ~Channel();  // stops
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    // Queues the request behind those already speaking; answers its id, or 0 when the voice or
    // variant is unknown or the service is unavailable.
    RequestId Speak(Request request, Listener listener);
    // Purges every request of the channel: no audio of them plays and no event of them is
    // delivered after Stop returns (unless called by a listener, whose own call finishes). A
    // pause ends too, so the next request is heard.
    void Stop();
    // Pause holds the played clock (and with it the events); Resume lets it run on.
    void Pause();
    void Resume();
    bool IsPaused() const;
    // True from Speak until the last request's audio has been played, or Stop.
    bool Speaking() const;

    // Waits until nothing is speaking and every event has been delivered.
    bool WaitUntilIdle(win::Deadline deadline);
    // Waits until every request has been synthesised into the sink (or stopped).
    bool WaitForAudio(win::Deadline deadline);

    audio::Sink& Sink();

private:
    friend class SpeechService;
    explicit Channel(std::shared_ptr<ChannelState> state);
    std::shared_ptr<ChannelState> state_;
};

class SpeechService {
public:
    static SpeechService& Instance();

    // False when libespeak-ng or its data is missing; Error() tells why.
    bool Available() const { return sampleRate_ > 0; }
    const std::string& Error() const { return error_; }
    int SampleRate() const { return sampleRate_; }
    const std::vector<VoiceInfo>& Voices() const { return voices_; }
    const std::vector<VariantInfo>& Variants() const { return variants_; }

    // A channel over `sink`, which must play at SampleRate() and serve this channel alone;
    // nullptr otherwise or when the service is unavailable.
    std::unique_ptr<Channel> OpenChannel(std::shared_ptr<audio::Sink> sink);
    // A channel over the named audio device (audio/devices.h; empty = the default device);
    // nullptr with `error` filled when the device cannot be opened.
    std::unique_ptr<Channel> OpenChannel(std::string_view device = {},
                                         std::string* error = nullptr);

private:
    SpeechService();
    friend class Channel;

    std::string error_;
    int sampleRate_ = 0;
    std::vector<VoiceInfo> voices_;
    std::vector<VariantInfo> variants_;
    std::shared_ptr<Worker> worker_;
};

}  // namespace vl::synth
