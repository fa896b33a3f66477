// The engine plug-in that speaks through the ECI engine library: every request runs on a fresh
// engine instance that is fed the words with an index marker before each; every marker the
// engine reaches becomes a word event (OnSpeech(word, session)) on the engine's event thread.
#pragma once

#include <atomic>

#include "interfaces/QLECIPLUGINLib.h"
#include "platform/com/call_gate.h"
#include "platform/com/connection_point.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"
#include "speech/common/SpeechEventFanOut.h"
#include "speech/plugins/qlECIPlugin/EciEngine.h"

namespace vl::speech {

class qlECISpeechManager
    : public com::Object<com::Dual<IqlECISpeechManager>, com::Dual<IqlSpeech>,
                         com::Dual<IqlVoiceManagerForPlugins>, com::Dual<IqlPluginConfig>,
                         com::SupportErrorInfoFor<IqlECISpeechManager>,
                         com::ConnectionPointContainer> {
public:
    qlECISpeechManager() = default;
    ~qlECISpeechManager() override;
    // Loads the engine library: without an installed engine the class cannot be created.
    HRESULT FinalConstruct();

    // IqlSpeech
    HRESULT Speak(VARIANT varWordsToSpeak, LONG lSession,
                  IqlSpeechSettings* poSpeechSettings) override;
    HRESULT Stop() override;
    HRESULT Pause() override;
    HRESULT Initialise() override;
    // Ends the events first: once it has returned, no event of this engine runs on another thread
    // (it waits for one being fired, serving work sent to its thread meanwhile) and none starts
    // until the next Initialise. Called from inside an event, it waits for none of its own
    // thread's.
    HRESULT Uninitialise() override;

    // IqlVoiceManagerForPlugins
    HRESULT get_Voices(VARIANT* pvarVoices) override;
    HRESULT put_Voice(BSTR voice) override;
    HRESULT put_Speed(LONG speed) override;
    HRESULT put_Volume(LONG volume) override;
    HRESULT put_Pitch(LONG pitch) override;

    // IqlPluginConfig
    HRESULT put_ConfigurationSettings(IqlConfigurationSettings* settings) override;

    // The event fan-out, after the engine's rules: an end without a start is dropped, nothing is
    // fired once uninitialised, -2 starts the speaking state and -1 ends it.
    HRESULT FireOnSpeech(LONG word, LONG session);

private:
    // The engine library calls back into a plain function; it fires on the object that
    // Initialise made the process's current one.
    static int EngineCallback(EciHandle engine, int message, int32_t parameter, intptr_t session);
    void DeleteEngine();
    void WaitForSilence(EciHandle engine) const;
    // Sends a value to the engine's active voice.
    void SendVoiceSetting(int parameter, SHORT value);

    speech::SpeechEventFanOut events_{*this, IID__IqlECISpeechManagerEvents};
    EciEngine eci_;
    std::atomic<EciHandle> engine_{nullptr};
    com::Variant voices_;
    LONG voiceCount_ = 0;
    SHORT voiceNumber_ = 1;
    SHORT pitch_ = 0;
    SHORT speed_ = 0;
    SHORT volume_ = 80;
    int dialect_ = ECI_DIALECT_BRITISH_ENGLISH;
    // Read and written on the caller's thread and on the engine's event thread.
    std::atomic<bool> paused_{false};
    std::atomic<bool> speaking_{false};
    std::atomic<bool> started_{false};
    std::atomic<LONG> lastSession_{-999};
    // Open from Initialise to Uninitialise.
    com::CallGate firing_{com::CallGate::State::Closed};
};

}  // namespace vl::speech
