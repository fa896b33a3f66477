// The one object through which the main program speaks: it lists and selects voices, prepares
// each request's words (pronunciations, the texts around each word, character substitutions) for
// the engine of the selected voice, and passes every word event of the engines on to its
// listeners, dispatch and vtable sinks alike, on the engine's thread.
//
// Calling order: Initialise; the four data files through ConfigManager; Voices once (this loads
// the engines); pronunciation files through Pronunciations; a voice and its settings; then Speak,
// Stop and the voice members; Uninitialise before the last release.
#pragma once

#include "interfaces/QLSPEECHCONTROLLib.h"
#include "platform/com/connection_point.h"
#include "platform/com/object.h"
#include "speech/qlSpeechControl/SpeechText.h"

namespace vl::speech {

class qlSpeechManager : public com::Object<com::Dual<IqlSpeechManager>, com::Dual<IqlSpeech>,
                                           com::Dual<IqlVoiceManager>, IqlVTBLSpeechEvents,
                                           com::ConnectionPointContainer,
                                           com::SupportErrorInfoFor<IqlSpeechManager>> {
public:
    HRESULT get_Pronunciations(IqlPronunciationManager** manager) override;
    HRESULT get_ConfigManager(IqlConfigManager** manager) override;

    // Creates the plug-in, pronunciation and configuration managers; the first failure is
    // answered.
    HRESULT Initialise() override;
    // Uninitialises every engine and lets go of the event route back to this object.
    HRESULT Uninitialise() override;
    // Stops current speech first, whatever follows. VT_ARRAY|VT_DISPATCH of IqlWord (E_FAIL for
    // another kind), lower bound 0; E_INVALIDARG for a null settings record.
    HRESULT Speak(VARIANT varWordsToSpeak, LONG lSession,
                  IqlSpeechSettings* poSpeechSettings) override;
    HRESULT Stop() override;
    HRESULT Pause() override;

    // The first call loads the engines and builds the voice list; the list is never rebuilt.
    HRESULT get_Voices(VARIANT* pvarVoices) override;
    HRESULT put_Voice(BSTR voice) override;
    HRESULT put_Speed(LONG speed) override;
    HRESULT put_Volume(LONG volume) override;
    HRESULT put_Pitch(LONG pitch) override;
    HRESULT put_VoiceById(LONG id) override;
    HRESULT VoiceDetails(BSTR bstrVoice, IqlVoice** poVoice) override;
    HRESULT VoiceDetailsById(LONG lId, IqlVoice** poVoice) override;

    // An engine's word event, relayed to every dispatch sink and then every vtable sink.
    HRESULT OnSpeech(LONG lWord, LONG lSession) override;

private:
    HRESULT SetUpVoices();
    HRESULT FillSitesId(IqlSpeechSettings& settings);
    HRESULT LoadSubstitutions();
    // The engine's texts for the words.
    HRESULT PrepareWords(const VARIANT& words, bool withPronunciations,
                         std::vector<std::u16string>& texts);

    com::ComPtr<IqlPluginManager> plugins_;
    com::ComPtr<IqlPronunciationManager> pronunciations_;
    com::ComPtr<IqlConfigManager> config_;
    SubstitutionTable substitutions_;
    bool voicesReady_ = false;
    bool substitutionsLoaded_ = false;

    com::ConnectionPoint dispatchEvents_{*this, IID__IqlSpeechManagerEvents};
    com::ConnectionPoint vtableEvents_{*this, IID_IqlVTBLSpeechEvents};
};

}  // namespace vl::speech
