// The engines listed under SpeechPlugins1, created and configured once, and the one voice list
// the user sees: only voices that safevoices.ini names, under their voice-map names. Selecting a
// voice makes its engine current; speech and the speed, volume and pitch settings go to that
// engine, and one event sink passes its word events on to the speech manager.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "interfaces/QLSPEECHCONTROLLib.h"
#include "platform/com/connection_point.h"
#include "platform/com/object.h"
#include "speech/qlSpeechControl/qlEventSink.h"

namespace vl::speech {

namespace detail {
// The hidden interface is IDispatch-based but reached through its vtable only.
struct NoDispatchMembers {
    static const com::DispatchTable& DispatchTable();
};
}  // namespace detail

class qlPluginManager
    : public com::Object<
          com::Dual<IqlPluginManager>, com::Dual<IqlSpeech>, com::Dual<IqlVoiceManager>,
          com::TableDispatch<IqlPluginManagerPrivate, IqlPluginManagerPrivate,
                             detail::NoDispatchMembers>,
          com::ConnectionPointContainer, com::SupportErrorInfoFor<IqlPluginManager>> {
public:
    ~qlPluginManager() override;

    // Loads every listed engine that can be created, initialised and configured (the others are
    // passed over) and builds the voice list; E_FAIL for a null configuration manager. A second
    // call starts afresh: the engines of the first are uninitialised and dropped, and the voice
    // list is built anew.
    HRESULT Initialise(IqlConfigManagerPrivate* piConfigMgrPrv) override;
    // The target of the event sink (after Initialise).
    HRESULT SetOnSpeech(IqlVTBLSpeechEvents* pISpeechEvents) override;

    // A copy of the voice list (VT_EMPTY before Initialise).
    HRESULT get_Voices(VARIANT* pvarVoices) override;
    // By display or engine name: E_INVALIDARG for a voice that is not listed, E_FAIL when
    // Initialise did not finish. Leaves the engine at the voice's own speed, volume and pitch
    // from safevoices.ini.
    HRESULT put_Voice(BSTR voice) override;
    // Kept for engines made current later, and passed to the current engine.
    HRESULT put_Speed(LONG speed) override;
    HRESULT put_Volume(LONG volume) override;
    HRESULT put_Pitch(LONG pitch) override;
    // E_FAIL without a current engine; the request's BookmarksEnabled becomes the voice's.
    HRESULT Speak(VARIANT varWordsToSpeak, LONG lSession,
                  IqlSpeechSettings* poSpeechSettings) override;
    HRESULT Stop() override;
    HRESULT Pause() override;
    HRESULT put_VoiceById(LONG id) override;
    // S_OK and null for a voice that is not listed.
    HRESULT VoiceDetails(BSTR bstrVoice, IqlVoice** poVoice) override;
    // E_FAIL for an id whose voice is not listed.
    HRESULT VoiceDetailsById(LONG lId, IqlVoice** poVoice) override;

    // The real set-up is the hidden Initialise.
    HRESULT Initialise() override { return S_OK; }
    // Every engine is uninitialised, in key order.
    HRESULT Uninitialise() override;

private:
    // S_OK or S_FALSE (the engine is passed over); a failure ends Initialise.
    HRESULT LoadEngine(const std::u16string& key, const std::u16string& engineClass);
    HRESULT ListVoice(const std::u16string& key, IDispatch* object);
    void MakeCurrent(const std::u16string& key);
    // Uninitialises and releases every engine and forgets every voice.
    void DropEngines();
    void ReleaseCurrent();
    com::ComPtr<IqlVoice> ListedVoice(const std::u16string& name) const;

    std::map<std::u16string, com::ComPtr<IqlSpeech>> engines_;
    std::map<std::u16string, std::u16string> voiceEngines_;
    std::map<std::u16string, com::ComPtr<IqlVoice>> voiceObjects_;
    std::optional<std::vector<com::ComPtr<IDispatch>>> voiceList_;

    std::optional<std::u16string> currentKey_;
    com::ComPtr<IqlSpeech> current_;
    com::ComPtr<IqlVoiceManagerForPlugins> currentVoices_;
    com::ComPtr<IConnectionPoint> currentEvents_;
    DWORD cookie_ = 0;
    com::ComPtr<qlEventSink> sink_;

    SHORT pitch_ = 0, speed_ = 0, volume_ = 0;
    VARIANT_BOOL bookmarks_ = VARIANT_FALSE;
    com::ComPtr<IqlConfigManagerPrivate> config_;

    com::ConnectionPoint events_{*this, IID__IqlPluginManagerEvents};
};

}  // namespace vl::speech
