/*
 * Loads the speech engines, merges their voices into one list and passes speech calls to the
 * engine that owns the chosen voice. Initialise comes first: through LoadEngine and ListVoice it
 * fills engines_, the voice list and the two voice maps. put_Voice then looks up the engine's key
 * in voiceEngines_ and, when the key changes, MakeCurrent swaps engines and connects sink_. Speak,
 * Stop and Pause go to current_, the settings to currentVoices_. Both voice maps are keyed by the
 * engine's own voice names, so a display name must be translated through config_ before a look-up.
 */
#include "speech/qlSpeechControl/qlPluginManager.h"

#include "platform/base/try.h"
#include "platform/com/creation.h"
#include "speech/qlSpeechControl/SpeechPluginEntries.h"
#include "speech/qlSpeechControl/WordArrays.h"

namespace vl::speech {

const com::DispatchTable& detail::NoDispatchMembers::DispatchTable() {
    static const com::DispatchTable table{};
    return table;
}

// Disconnects the sink and lets go of the current engine, but uninitialises none: that happens
// only in Uninitialise and DropEngines.
qlPluginManager::~qlPluginManager() {
    ReleaseCurrent();
}

HRESULT qlPluginManager::Initialise(IqlConfigManagerPrivate* piConfigMgrPrv) {
    config_ = piConfigMgrPrv;
    if (!config_) return E_FAIL;
    // The speech manager calls again after a failed attempt: start from nothing, so that no voice
    // is listed twice and no engine of the last attempt is left initialised.
    DropEngines();
    // An empty list differs from no list: from here get_Voices answers an array, even with no
    // voice in it, instead of VT_EMPTY.
    voiceList_.emplace();
    for (const SpeechPluginEntry& entry : ReadSpeechPluginEntries()) {
        // S_FALSE is a success code, so an engine that was passed over does not end the loop.
        VL_RETURN_IF_FAILED(LoadEngine(entry.key, entry.engineClass));
    }
    // The sink outlives a second Initialise, so a target set through SetOnSpeech stays in place
    // when the engines are loaded anew.
    if (!sink_ && FAILED(com::CreateObject(sink_))) return E_OUTOFMEMORY;
    return S_OK;
}

// The order matters: the sink is disconnected while its engine is still initialised, and
// Uninitialise walks engines_, so it must run before the map is cleared.
void qlPluginManager::DropEngines() {
    ReleaseCurrent();
    Uninitialise();
    engines_.clear();
    voiceEngines_.clear();
    voiceObjects_.clear();
    voiceList_.reset();
}

HRESULT qlPluginManager::LoadEngine(const std::u16string& key, const std::u16string& engineClass) {
    CLSID clsid{};
    if (FAILED(CLSIDFromString(engineClass.c_str(), &clsid))) return S_FALSE;
    com::ComPtr<IqlSpeech> engine;
    if (FAILED(com::CoCreate(clsid, engine)) || FAILED(engine->Initialise())) return S_FALSE;
    const auto configurable = engine.As<IqlPluginConfig>();
    if (!configurable) return S_FALSE;
    com::ComPtr<IqlConfigurationSettings> settings;
    VL_RETURN_IF_FAILED(config_->get_ConfigurationSettings(settings.put()));
    if (FAILED(configurable->put_ConfigurationSettings(settings.get()))) return S_FALSE;
    // Stored before the voices are read: an engine whose voices cannot be read still counts as
    // loaded and is uninitialised with the others, though no voice leads to it.
    engines_[key] = engine;

    com::Variant voices;
    const auto voiceManager = engine.As<IqlVoiceManagerForPlugins>();
    if (!voiceManager || FAILED(voiceManager->get_Voices(&voices))) return S_OK;
    std::vector<com::ComPtr<IDispatch>> objects;
    if (FAILED(ReadObjects(voices, objects))) return S_OK;
    for (const auto& object : objects) {
        VL_RETURN_IF_FAILED(ListVoice(key, object.get()));
    }
    return S_OK;
}

// Lists one voice of an engine when safevoices.ini names it, under its mapped name and with the
// file's id and bookmarks switch.
HRESULT qlPluginManager::ListVoice(const std::u16string& key, IDispatch* object) {
    com::ComPtr<IqlVoice> voice;
    if (!object || FAILED(object->QueryInterface(IID_IqlVoice, voice.put_void()))) return E_FAIL;
    com::Bstr name;
    // Read before put_Name below replaces it with the mapped name; the maps need the engine's own
    // name.
    VL_RETURN_IF_FAILED(voice->get_Name(name.put()));
    com::ComPtr<IqlVoiceManagerConfig> config;
    VL_RETURN_IF_FAILED(config_->VoiceConfig(name.get(), config.put()));
    // Success without a configuration means that the voice is not to be listed; it is skipped and
    // the engine's next voice follows.
    if (!config) return S_OK;

    com::Bstr mapped;
    LONG id = 0;
    VARIANT_BOOL bookmarks = VARIANT_FALSE;
    VL_RETURN_IF_FAILED(config_->MappedVoiceFromVoice(name.get(), mapped.put()));
    VL_RETURN_IF_FAILED(config->get_Id(&id));
    VL_RETURN_IF_FAILED(config->get_WithBookmarks(&bookmarks));
    const auto fill = voice.As<IqlVoicePrivate>();
    if (!fill) return E_FAIL;
    VL_RETURN_IF_FAILED(fill->put_Id(id));
    VL_RETURN_IF_FAILED(fill->put_Name(mapped.get()));
    VL_RETURN_IF_FAILED(fill->put_SupportsEvents(bookmarks));

    // Recorded only after every property was set, so a voice that fails half-way is in neither the
    // list nor the maps.
    voiceList_->push_back(voice.As<IDispatch>());
    voiceEngines_[name.str()] = key;
    voiceObjects_[name.str()] = voice;
    return S_OK;
}

HRESULT qlPluginManager::SetOnSpeech(IqlVTBLSpeechEvents* pISpeechEvents) {
    if (!sink_) return E_FAIL;
    sink_->SetTarget(pISpeechEvents);
    return S_OK;
}

HRESULT qlPluginManager::get_Voices(VARIANT* pvarVoices) {
    if (!pvarVoices) return E_POINTER;
    if (!voiceList_) return com::Variant().Detach(pvarVoices);
    return ObjectArray(*voiceList_).Detach(pvarVoices);
}

HRESULT qlPluginManager::put_Voice(BSTR voice) {
    if (!config_) return E_FAIL;
    com::Bstr engineName;
    VL_RETURN_IF_FAILED(config_->VoiceFromMappedVoice(voice, engineName.put()));
    const auto engineKey = voiceEngines_.find(engineName.str());
    if (engineKey == voiceEngines_.end()) return E_INVALIDARG;
    // Without the event sink (Initialise failed before making it) no engine can be current.
    if (!sink_) return E_FAIL;
    // currentKey_ is empty while no engine is current, and an empty optional equals no key, so the
    // first selection gets here too. Another voice of the same engine keeps the engine and its
    // event connection.
    if (engineKey->second != currentKey_) MakeCurrent(engineKey->second);
    // An engine without IqlVoiceManagerForPlugins becomes current with currentVoices_ null;
    // selecting its voices fails here.
    if (!current_ || !currentVoices_) return E_FAIL;

    com::ComPtr<IqlVoiceManagerConfig> config;
    config_->VoiceConfig(engineName.get(), config.put());
    VL_RETURN_IF_FAILED(currentVoices_->put_Voice(engineName.get()));
    // Reads one setting of the voice, or gives -1 when there is no configuration or the read
    // fails. The value is set back to -1 after a failure, as the getter may have written to it.
    const auto value = [&](HRESULT (IqlVoiceManagerConfig::*get)(LONG*)) {
        LONG v = -1;
        if (!config || FAILED((config.get()->*get)(&v))) v = -1;
        return v;
    };
    // These replace the client's values that MakeCurrent may just have sent. With a kept pitch of
    // 5 and a configured pitch of 2, a newly current engine gets 5 and then 2, while pitch_ stays
    // 5 for the next change of engine.
    currentVoices_->put_Pitch(value(&IqlVoiceManagerConfig::get_Pitch));
    currentVoices_->put_Volume(value(&IqlVoiceManagerConfig::get_Volume));
    currentVoices_->put_Speed(value(&IqlVoiceManagerConfig::get_Speed));
    if (!current_.As<IqlPluginConfig>()) return E_FAIL;
    // Reset first, so that a voice without a configuration does not inherit the switch of the
    // voice before it.
    bookmarks_ = VARIANT_FALSE;
    if (config) config->get_WithBookmarks(&bookmarks_);
    return S_OK;
}

// The engine of `key` becomes current: the previous one loses its voice and the event sink, the
// new one gets the client's pitch, speed and volume and the sink.
void qlPluginManager::MakeCurrent(const std::u16string& key) {
    if (currentVoices_) currentVoices_->put_Voice(com::Bstr(u"").get());
    // Must come before the new engine is stored, because it clears the key, both engine pointers
    // and the connection.
    ReleaseCurrent();
    currentKey_ = key;
    current_ = engines_.at(key);
    currentVoices_ = current_.As<IqlVoiceManagerForPlugins>();
    if (!currentVoices_) return;
    currentVoices_->put_Pitch(pitch_);
    currentVoices_->put_Speed(speed_);
    currentVoices_->put_Volume(volume_);
    const auto container = currentVoices_.As<IConnectionPointContainer>();
    if (container &&
        SUCCEEDED(container->FindConnectionPoint(IID_IqlVTBLSpeechEvents, currentEvents_.put())) &&
        FAILED(currentEvents_->Advise(sink_->Identity(), &cookie_))) {
        // The engine refused the sink, so no cookie was issued; without the connection point
        // ReleaseCurrent makes no Unadvise call for it.
        currentEvents_.reset();
    }
}

// Unadvise needs the cookie and the connection point, so it runs before they are cleared. With no
// engine current this changes nothing.
void qlPluginManager::ReleaseCurrent() {
    if (currentEvents_) currentEvents_->Unadvise(cookie_);
    currentEvents_.reset();
    cookie_ = 0;
    currentVoices_.reset();
    current_.reset();
    currentKey_.reset();
}

// With no current engine the value is only kept and the answer is S_OK; MakeCurrent sends it on
// later. Volume and pitch work the same way.
HRESULT qlPluginManager::put_Speed(LONG speed) {
    speed_ = static_cast<SHORT>(speed);
    return currentVoices_ ? currentVoices_->put_Speed(speed) : S_OK;
}

HRESULT qlPluginManager::put_Volume(LONG volume) {
    volume_ = static_cast<SHORT>(volume);
    return currentVoices_ ? currentVoices_->put_Volume(volume) : S_OK;
}

HRESULT qlPluginManager::put_Pitch(LONG pitch) {
    pitch_ = static_cast<SHORT>(pitch);
    return currentVoices_ ? currentVoices_->put_Pitch(pitch) : S_OK;
}

HRESULT qlPluginManager::Speak(VARIANT varWordsToSpeak, LONG lSession,
                               IqlSpeechSettings* poSpeechSettings) {
    if (!current_) return E_FAIL;
    if (!poSpeechSettings) return E_INVALIDARG;
    // This writes to the caller's own settings object, overriding what the caller had set there.
    VL_RETURN_IF_FAILED(poSpeechSettings->put_BookmarksEnabled(bookmarks_));
    return current_->Speak(varWordsToSpeak, lSession, poSpeechSettings);
}

// Unlike the settings, Stop and Pause have nothing to keep for later, so without a current engine
// they fail.
HRESULT qlPluginManager::Stop() {
    return current_ ? current_->Stop() : E_FAIL;
}

HRESULT qlPluginManager::Pause() {
    return current_ ? current_->Pause() : E_FAIL;
}

HRESULT qlPluginManager::put_VoiceById(LONG id) {
    if (!config_) return E_FAIL;
    com::Bstr name;
    VL_RETURN_IF_FAILED(config_->VoiceFromId(id, name.put()));
    // The name found is an engine name, which put_Voice accepts as well as a display name.
    return put_Voice(name.get());
}

com::ComPtr<IqlVoice> qlPluginManager::ListedVoice(const std::u16string& name) const {
    const auto it = voiceObjects_.find(name);
    return it == voiceObjects_.end() ? nullptr : it->second;
}

HRESULT qlPluginManager::VoiceDetails(BSTR bstrVoice, IqlVoice** poVoice) {
    if (!poVoice) return E_POINTER;
    *poVoice = nullptr;
    if (!config_) return E_FAIL;
    com::Bstr name;
    VL_RETURN_IF_FAILED(config_->VoiceFromMappedVoice(bstrVoice, name.put()));
    return ListedVoice(name.str()).CopyTo(poVoice);
}

HRESULT qlPluginManager::VoiceDetailsById(LONG lId, IqlVoice** poVoice) {
    if (!poVoice) return E_POINTER;
    *poVoice = nullptr;
    if (!config_) return E_FAIL;
    com::Bstr name;
    VL_RETURN_IF_FAILED(config_->VoiceFromId(lId, name.put()));
    const auto voice = ListedVoice(name.str());
    return voice ? voice.CopyTo(poVoice) : E_FAIL;
}

// The engines stay in engines_ and the current one stays current; DropEngines is what forgets
// them. An engine's failure is not reported.
HRESULT qlPluginManager::Uninitialise() {
    for (const auto& [key, engine] : engines_)
        engine->Uninitialise();
    return S_OK;
}

}  // namespace vl::speech
