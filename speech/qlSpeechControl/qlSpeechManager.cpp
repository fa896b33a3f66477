/*
 * Initialise makes three helpers: the plug-in manager that speaks, the pronunciation manager and
 * the configuration manager. Speak completes the settings record, turns each word record into one
 * text and passes the array of texts to the plug-in manager. SetUpVoices, run from get_Voices,
 * gives the plug-in manager its configuration and registers this object there, which is how word
 * events come back to OnSpeech. The voice, speed and similar members are forwarded to the plug-in
 * manager and answer E_FAIL while it does not exist.
 */
#include "speech/qlSpeechControl/qlSpeechManager.h"

#include "platform/base/try.h"
#include "platform/com/creation.h"
#include "speech/qlSpeechControl/WordArrays.h"

namespace vl::speech {
namespace {

// The texts of a word record.
struct WordTexts {
    com::Bstr word, preword, postword;
};

// With withWord false, out.word stays empty for the caller to fill from the pronunciation result.
// A null array element answers E_POINTER, which fails the whole request.
HRESULT ReadWord(IDispatch* object, bool withWord, WordTexts& out) {
    com::ComPtr<IqlWord> word;
    if (!object) return E_POINTER;
    VL_RETURN_IF_FAILED(object->QueryInterface(IID_IqlWord, word.put_void()));
    if (withWord) {
        VL_RETURN_IF_FAILED(word->get_Word(out.word.put()));
    }
    VL_RETURN_IF_FAILED(word->get_Preword(out.preword.put()));
    return word->get_Postword(out.postword.put());
}

}  // namespace

HRESULT qlSpeechManager::get_Pronunciations(IqlPronunciationManager** manager) {
    return pronunciations_.CopyTo(manager);
}

HRESULT qlSpeechManager::get_ConfigManager(IqlConfigManager** manager) {
    return config_.CopyTo(manager);
}

// A failure part way leaves the later managers uncreated, so the other methods test a manager or
// its queried interface before they use it.
HRESULT qlSpeechManager::Initialise() {
    VL_RETURN_IF_FAILED(com::CoCreate(CLSID_qlPluginManager, plugins_));
    VL_RETURN_IF_FAILED(com::CoCreate(CLSID_qlPronunciationManager, pronunciations_));
    return com::CoCreate(CLSID_qlConfigManager, config_);
}

HRESULT qlSpeechManager::Uninitialise() {
    // Without a plug-in manager there is nothing to undo, so the call succeeds.
    if (!plugins_) return S_OK;
    if (const auto engines = plugins_.As<IqlSpeech>()) engines->Uninitialise();
    // The plug-in manager's sink holds this object; dropping that reference lets both go.
    if (const auto route = plugins_.As<IqlPluginManagerPrivate>()) route->SetOnSpeech(nullptr);
    return S_OK;
}

HRESULT qlSpeechManager::get_Voices(VARIANT* pvarVoices) {
    if (!pvarVoices) return E_POINTER;
    // Must come first: besides loading the voices, it answers E_FAIL when there is no plug-in
    // manager, so the pointer used next is not null.
    VL_RETURN_IF_FAILED(SetUpVoices());
    return plugins_->get_Voices(pvarVoices);
}

HRESULT qlSpeechManager::SetUpVoices() {
    const auto files = config_.As<IqlConfigManagerPrivate>();
    const auto engines = plugins_.As<IqlPluginManagerPrivate>();
    if (!files || !engines) return E_FAIL;
    if (voicesReady_) return S_OK;
    VL_RETURN_IF_FAILED(engines->Initialise(files.get()));
    VL_RETURN_IF_FAILED(engines->SetOnSpeech(this));
    com::ComPtr<IqlConfigurationSettings> settings;
    VL_RETURN_IF_FAILED(files->get_ConfigurationSettings(settings.put()));
    // The settings record may be null although the call succeeded; the pronunciation manager then
    // keeps the valid characters it has.
    if (settings) {
        com::Bstr chars;
        VL_RETURN_IF_FAILED(settings->get_ValidPronunciationChars(chars.put()));
        if (const auto lookup = pronunciations_.As<IqlPronunciationManagerPrivate>()) {
            VL_RETURN_IF_FAILED(lookup->put_ValidPronunciationChars(chars.get()));
        }
    }
    // Set only after every step has succeeded, so a failed set-up is run again from the start by
    // the next get_Voices.
    voicesReady_ = true;
    return S_OK;
}

HRESULT qlSpeechManager::Speak(VARIANT varWordsToSpeak, LONG lSession,
                               IqlSpeechSettings* poSpeechSettings) {
    // The result is dropped on purpose: a failed stop does not keep the new request from being
    // tried.
    Stop();
    if (!poSpeechSettings) return E_INVALIDARG;
    const com::ComPtr<IqlSpeechSettings> settings(poSpeechSettings);
    VL_RETURN_IF_FAILED(FillSitesId(*settings));
    VL_RETURN_IF_FAILED(LoadSubstitutions());
    // The type must match exactly, so an array passed by reference (VT_BYREF added) is refused
    // too.
    if (varWordsToSpeak.vt != (VT_ARRAY | VT_DISPATCH)) return E_FAIL;
    VARIANT_BOOL pronunciationsEnabled = VARIANT_FALSE;
    VL_RETURN_IF_FAILED(settings->get_PronunciationsEnabled(&pronunciationsEnabled));
    std::vector<std::u16string> texts;
    // Only VARIANT_TRUE (-1) turns pronunciations on; a value of 1 counts as off.
    VL_RETURN_IF_FAILED(
        PrepareWords(varWordsToSpeak, pronunciationsEnabled == VARIANT_TRUE, texts));
    if (!plugins_) return E_FAIL;
    VL_RETURN_IF_FAILED(plugins_->Speak(StringArray(texts), lSession, settings.get()));
    return S_OK;
}

// An empty SitesID takes the pronunciation lists' active site sections.
HRESULT qlSpeechManager::FillSitesId(IqlSpeechSettings& settings) {
    com::Bstr sites;
    VL_RETURN_IF_FAILED(settings.get_SitesID(sites.put()));
    if (sites.length() != 0) return S_OK;
    const auto lookup = pronunciations_.As<IqlPronunciationManagerPrivate>();
    if (!lookup) return E_FAIL;
    com::Bstr site;
    VL_RETURN_IF_FAILED(lookup->get_SiteIdString(site.put()));
    // The value goes into the caller's own record, so a record used again keeps this site even if
    // the active section has changed since. With no active site, SitesID stays empty and speech
    // goes on.
    return site.length() != 0 ? settings.put_SitesID(site.get()) : S_OK;
}

// Read once, at the first request: a substitution file set later changes nothing.
HRESULT qlSpeechManager::LoadSubstitutions() {
    if (substitutionsLoaded_) return S_OK;
    const auto files = config_.As<IqlConfigManagerPrivate>();
    if (!files) return E_FAIL;
    com::Variant list;
    VL_RETURN_IF_FAILED(files->get_SubFile(&list));
    std::vector<std::u16string> pairs;
    // A list that cannot be read as strings is no error: the table goes without the file's pairs,
    // and the flag below still stops further tries.
    if (SUCCEEDED(ReadStrings(list, pairs))) substitutions_.Load(pairs);
    substitutionsLoaded_ = true;
    return S_OK;
}

// Works on two arrays matched by index: the caller's records and the pronunciation manager's
// replacements. A replacement supplies only the word; the texts before and after it come from the
// caller's record. With Preword "Chapter", Word "read" and a replacement "red", the text is
// "Chapter red".
HRESULT qlSpeechManager::PrepareWords(const VARIANT& words, bool withPronunciations,
                                      std::vector<std::u16string>& texts) {
    std::vector<com::ComPtr<IDispatch>> records, pronounced;
    VL_RETURN_IF_FAILED(ReadObjects(words, records));
    if (withPronunciations) {
        if (!pronunciations_) return E_FAIL;
        com::Variant result;
        VL_RETURN_IF_FAILED(pronunciations_->Pronunciations(words, &result));
        // An empty result means no replacements, so each record's own word is used.
        if (result.vt != VT_EMPTY) {
            VL_RETURN_IF_FAILED(ReadObjects(result, pronounced));
        }
    }
    texts.clear();
    texts.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        // A replacement array shorter than the records leaves the remaining words as they were
        // given.
        const bool fromPronunciations = i < pronounced.size();
        WordTexts word;
        VL_RETURN_IF_FAILED(ReadWord(records[i].get(), !fromPronunciations, word));
        if (fromPronunciations) {
            com::ComPtr<IqlWord> replacement;
            VL_RETURN_IF_FAILED(pronounced[i].As(replacement));
            VL_RETURN_IF_FAILED(replacement->get_Word(word.word.put()));
        }
        // Substitution runs last, on the joined text, so it also reaches characters in the
        // pronunciation, Preword and Postword. With the pair "&" and " and ", "R&D" becomes "R and
        // D".
        texts.push_back(substitutions_.Apply(
            JoinWord(word.preword.view(), word.word.view(), word.postword.view())));
    }
    return S_OK;
}

HRESULT qlSpeechManager::Stop() {
    return plugins_ ? plugins_->Stop() : E_FAIL;
}

HRESULT qlSpeechManager::Pause() {
    return plugins_ ? plugins_->Pause() : E_FAIL;
}

HRESULT qlSpeechManager::put_Voice(BSTR voice) {
    return plugins_ ? plugins_->put_Voice(voice) : E_FAIL;
}

HRESULT qlSpeechManager::put_Speed(LONG speed) {
    return plugins_ ? plugins_->put_Speed(speed) : E_FAIL;
}

HRESULT qlSpeechManager::put_Volume(LONG volume) {
    return plugins_ ? plugins_->put_Volume(volume) : E_FAIL;
}

HRESULT qlSpeechManager::put_Pitch(LONG pitch) {
    return plugins_ ? plugins_->put_Pitch(pitch) : E_FAIL;
}

HRESULT qlSpeechManager::put_VoiceById(LONG id) {
    return plugins_ ? plugins_->put_VoiceById(id) : E_FAIL;
}

HRESULT qlSpeechManager::VoiceDetails(BSTR bstrVoice, IqlVoice** poVoice) {
    return plugins_ ? plugins_->VoiceDetails(bstrVoice, poVoice) : E_FAIL;
}

HRESULT qlSpeechManager::VoiceDetailsById(LONG lId, IqlVoice** poVoice) {
    return plugins_ ? plugins_->VoiceDetailsById(lId, poVoice) : E_FAIL;
}

// Reached through the route set by SetOnSpeech. What the vtable sinks answer is ignored, so one
// failing listener does not stop the others or report back to the engine.
HRESULT qlSpeechManager::OnSpeech(LONG lWord, LONG lSession) {
    dispatchEvents_.FireDispatch(DISPID_IqlSpeechManagerEvents_OnSpeech,
                                 {com::Variant(lWord), com::Variant(lSession)});
    vtableEvents_.ForEach<IqlVTBLSpeechEvents>(
        [&](IqlVTBLSpeechEvents& sink) { sink.OnSpeech(lWord, lSession); });
    return S_OK;
}

}  // namespace vl::speech
