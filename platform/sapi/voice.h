// A voice: speaks text (plain or with speech markup, see speech_xml.h) through the process's speech
// synthesis service, one Speak call after another, and reports its events when the audio reaches
// them.
//
//   auto voice = Voice::Create();
//   voice->SetInterest(SPFEI_ALL_TTS_EVENTS, SPFEI_ALL_TTS_EVENTS);
//   voice->SetNotifyCallback([&] { for (auto& e : voice->GetEvents(16)) ... });
//   voice->Speak(u"<bookmark mark=\"a\"/>Hello", SPF_ASYNC | SPF_PURGEBEFORESPEAK);
//
// Every call may come from any thread. The notification callback runs on the voice's event
// thread, once for each event of interest, while nothing else of the voice is being reported; it
// may call the voice (even Speak with a purge) but must not destroy it.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/sink.h"
#include "platform/base/hresult.h"
#include "platform/sapi/events.h"
#include "platform/sapi/tokens.h"
#include "platform/synth/speech_service.h"

namespace vl::sapi {

enum SpeakFlags : std::uint32_t {
    SPF_DEFAULT = 0,
    SPF_ASYNC = 1,
    SPF_PURGEBEFORESPEAK = 2,
    SPF_IS_XML = 8,
    SPF_IS_NOT_XML = 16,
};

// Where voices created without a sink speak: the default audio device, unless a sink maker is
// set (so that tests reach the sinks of voices that components create). nullptr restores the
// device.
using SinkMaker = std::function<std::shared_ptr<audio::Sink>(int sampleRate)>;
void SetSinkMaker(SinkMaker maker);

class Voice {
public:
    // A voice on the default audio device (or the sink maker's sink), speaking with the first token
    // of the voices category (with no token installed every Speak fails). nullptr with `error`
    // filled when the synthesiser or the device is unavailable.
    static std::unique_ptr<Voice> Create(std::string* error = nullptr);
    // The same over a sink of the caller's (tests); the sink must serve this voice alone.
    static std::unique_ptr<Voice> Create(std::shared_ptr<audio::Sink> sink,
                                         std::string* error = nullptr);
    ~Voice();
    Voice(const Voice&) = delete;
    Voice& operator=(const Voice&) = delete;

    // Queues `text` behind what is speaking, or first purges everything queued and speaking with
    // SPF_PURGEBEFORESPEAK: no audio and no event of purged speech comes after that, and events
    // not yet fetched are dropped. Without SPF_ASYNC it returns once the text has been spoken.
    // Markup is read with SPF_IS_XML, plain text with SPF_IS_NOT_XML, otherwise as LooksLikeXml
    // guesses. No text (nullopt) with SPF_PURGEBEFORESPEAK only purges.
    // S_OK and the Speak call's stream number (from 1); E_INVALIDARG for no text without a purge
    // or both XML flags; E_FAIL (after any purge) when the synthesiser has no voice for the
    // token in use.
    HRESULT Speak(std::optional<std::u16string_view> text, std::uint32_t flags,
                  std::uint64_t* streamNumber = nullptr);

    // Pauses are counted: output stops at the first Pause and goes on when as many Resume calls
    // have come. A purge keeps the voice paused, so speech queued after it waits too.
    void Pause();
    void Resume();

    // The token's voice speaks from the next Speak on.
    void SetVoice(const VoiceToken& token);
    VoiceToken GetVoice() const;

    // Events in `eventInterest` call the notification callback; those also in `queuedInterest`
    // are queued for GetEvents. By default only SPEI_END_INPUT_STREAM. E_INVALIDARG when the
    // queued interest is not part of the event interest.
    HRESULT SetInterest(std::uint64_t eventInterest, std::uint64_t queuedInterest);
    void SetNotifyCallback(std::function<void()> callback);  // an empty function removes it
    // Takes up to `count` queued events, oldest first.
    std::vector<Event> GetEvents(std::size_t count);

    // Waits until everything queued has been spoken and reported; false when the deadline came.
    bool WaitUntilDone(win::Deadline deadline);
    // Waits until the audio of everything queued is in the sink (a device that tests advance
    // by hand can then play it all).
    bool WaitForAudio(win::Deadline deadline);
    audio::Sink& Sink();

private:
    explicit Voice(std::unique_ptr<synth::Channel> channel);
    void Report(std::uint64_t stream, Event event);
    void Purge();

    mutable std::mutex mutex_;
    VoiceToken token_;
    std::uint64_t eventInterest_ = SPFEI(SPEI_END_INPUT_STREAM) | SPFEI_FLAGCHECK;
    std::uint64_t queuedInterest_ = SPFEI(SPEI_END_INPUT_STREAM) | SPFEI_FLAGCHECK;
    std::function<void()> notify_;
    std::deque<Event> queue_;
    std::uint64_t lastStream_ = 0;
    std::uint64_t purgedThrough_ = 0;  // events of these streams are never reported
    int pauseCount_ = 0;
    // Last, so that it stops (and with it every event) before the members above go.
    std::unique_ptr<synth::Channel> channel_;
};

}  // namespace vl::sapi
