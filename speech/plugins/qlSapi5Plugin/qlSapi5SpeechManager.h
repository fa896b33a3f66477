// The engine plug-in that speaks through the speech voices of platform/sapi: each request becomes
// one markup text with a bookmark before every word, spoken asynchronously, and every bookmark the
// voice reaches becomes a word event (OnSpeech(word, session)) on the voice's event thread.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "interfaces/QLSAPI5PLUGINLib.h"
#include "platform/com/call_gate.h"
#include "platform/com/connection_point.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"
#include "platform/sapi/voice.h"
#include "speech/common/SpeechEventFanOut.h"

namespace vl::speech {

class qlSapi5SpeechManager
    : public com::Object<com::Dual<IqlSapi5SpeechManager>, com::Dual<IqlSpeech>,
                         com::Dual<IqlVoiceManagerForPlugins>, com::Dual<IqlPluginConfig>,
                         com::SupportErrorInfoFor<IqlSapi5SpeechManager>,
                         com::ConnectionPointContainer> {
public:
    qlSapi5SpeechManager() = default;
    ~qlSapi5SpeechManager() override;

    // IqlSpeech
    HRESULT Speak(VARIANT varWordsToSpeak, LONG lSession,
                  IqlSpeechSettings* poSpeechSettings) override;
    HRESULT Stop() override;
    HRESULT Pause() override;
    HRESULT Initialise() override;
    // Ends the events: once it has returned, no event of this engine runs on another thread (it
    // waits for one being fired, serving work sent to its thread meanwhile) and none starts until
    // the next Initialise. Called from inside an event, it waits for none of its own thread's.
    HRESULT Uninitialise() override;

    // IqlVoiceManagerForPlugins
    HRESULT get_Voices(VARIANT* pvarVoices) override;
    HRESULT put_Voice(BSTR voice) override;
    HRESULT put_Speed(LONG speed) override;
    HRESULT put_Volume(LONG volume) override;
    HRESULT put_Pitch(LONG pitch) override;

    // IqlPluginConfig
    HRESULT put_ConfigurationSettings(IqlConfigurationSettings* settings) override;

    // The event fan-out, through the events' gate: nothing once uninitialised; a -1 ends the
    // speaking state.
    HRESULT FireOnSpeech(LONG word, LONG session);
    // The first installed voice token with exactly this description.
    HRESULT FindVoiceToken(std::u16string_view description, sapi::VoiceToken& token) const;
    std::u16string BuildProsodyPrefix() const;

private:
    void NotifyCallback(sapi::Voice& voice);
    // Ends a pause of ours, so that the voice is not left holding later speech.
    void EndPause();

    speech::SpeechEventFanOut events_{*this, IID__IqlSapi5SpeechManagerEvents};
    com::Variant voices_;
    LONG voiceCount_ = 0;
    // Read and written on the caller's thread and on the voice's event thread.
    std::atomic<SHORT> pitch_{0};
    std::atomic<SHORT> rate_{0};
    std::atomic<SHORT> volume_{80};
    std::atomic<bool> paused_{false};
    std::atomic<bool> speaking_{false};
    std::atomic<LONG> lastSession_{-999};
    // Open from Initialise to Uninitialise.
    com::CallGate firing_{com::CallGate::State::Closed};
    // Last, so that its events stop before the members above go.
    std::unique_ptr<sapi::Voice> voice_;
};

}  // namespace vl::speech
