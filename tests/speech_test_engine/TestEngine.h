// One engine of the speech test engine (see test_engine.h).
#pragma once

#include <string>
#include <vector>

#include "platform/com/connection_point.h"
#include "platform/com/object.h"
#include "tests/speech_test_engine/EventThread.h"
#include "tests/speech_test_engine/test_engine.h"

namespace vl::speech::testing {

// Everything in which the two engines differ. The name is both the prefix of recorded calls and
// the key by which a test picks the engine that should misbehave.
struct TestEngineKind {
    std::u16string name;  // "A" or "B"
    std::vector<std::u16string> voices;
};

// Common base of both engines, created only through the derived classes. Voices, connections and
// the event thread belong to each object, while the recorded calls and the requested behaviour are
// shared by all of them through TestEngineState.
class TestEngine : public com::Object<com::Dual<IqlSpeech>, com::Dual<IqlVoiceManagerForPlugins>,
                                      com::Dual<IqlPluginConfig>, com::ConnectionPointContainer> {
public:
    HRESULT Speak(VARIANT varWordsToSpeak, LONG lSession,
                  IqlSpeechSettings* poSpeechSettings) override;
    HRESULT Stop() override;
    HRESULT Pause() override;
    HRESULT Initialise() override;
    HRESULT Uninitialise() override;

    HRESULT get_Voices(VARIANT* pvarVoices) override;
    HRESULT put_Voice(BSTR voice) override;
    HRESULT put_Speed(LONG speed) override;
    HRESULT put_Volume(LONG volume) override;
    HRESULT put_Pitch(LONG pitch) override;

    HRESULT put_ConfigurationSettings(IqlConfigurationSettings* settings) override;

protected:
    explicit TestEngine(TestEngineKind kind) : kind_(std::move(kind)) {}

private:
    void Record(std::u16string_view call) const;
    void Fire(LONG word, LONG session);

    const TestEngineKind kind_;
    // Empty until Initialise has succeeded in creating voices; kept after Uninitialise.
    std::vector<com::ComPtr<IDispatch>> voices_;
    com::ComPtr<IqlConfigurationSettings> settings_;
    // One per engine object, so a sink connected to engine A hears nothing from B.
    com::ConnectionPoint events_{*this, IID_IqlVTBLSpeechEvents};
    EventThread thread_;  // last: it ends before the rest of the engine
};

class TestEngineA final : public TestEngine {
public:
    TestEngineA();
};

class TestEngineB final : public TestEngine {
public:
    TestEngineB();
};

}  // namespace vl::speech::testing
