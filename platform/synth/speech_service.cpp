/*
 * Starts the process's synthesiser on first use and opens channels over sinks that match its
 * sample rate. A failed start leaves the service in place without a worker, and each OpenChannel
 * then returns nullptr.
 */
#include "platform/synth/speech_service.h"

#include "platform/audio/devices.h"
#include "platform/synth/espeak_engine.h"
#include "platform/synth/worker.h"

namespace vl::synth {

SpeechService& SpeechService::Instance() {
    // Never destroyed: the worker may be inside libespeak-ng when the process ends.
    static SpeechService* service = new SpeechService;
    return *service;
}

SpeechService::SpeechService() {
    sampleRate_ = espeak::Initialize(&error_);
    if (sampleRate_ <= 0) return;
    // Both lists are read before the worker exists, so the two threads never call the library
    // together.
    voices_ = espeak::ListVoices();
    variants_ = espeak::ListVariants();
    // From here on only the worker calls the synthesiser.
    worker_ = std::make_shared<Worker>();
}

std::unique_ptr<Channel> SpeechService::OpenChannel(std::shared_ptr<audio::Sink> sink) {
    if (!Available() || !sink || sink->SampleRate() != sampleRate_) return nullptr;
    return std::unique_ptr<Channel>(new Channel(std::make_shared<ChannelState>(std::move(sink))));
}

std::unique_ptr<Channel> SpeechService::OpenChannel(std::string_view device, std::string* error) {
    if (!Available()) {
        if (error) *error = error_;
        return nullptr;
    }
    // Opened at the synthesiser's rate, which the other overload requires of its sink.
    auto sink = audio::OpenDevice(device, sampleRate_);
    if (!sink) {
        if (error) *error = sink.error();
        return nullptr;
    }
    // The channel shares ownership of the sink, so the device lasts as long as its state.
    return OpenChannel(std::shared_ptr<audio::Sink>(std::move(*sink)));
}

}  // namespace vl::synth
