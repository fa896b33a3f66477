/*
 * Loads the voice files named by the put_ methods and answers queries from memory. Safe voices
 * become qlVoiceConfig objects kept by name, while VoiceNames holds the id and display-name
 * lookups. Substitutions are kept as one list, and the engine configuration is passed on to a
 * settings object created in FinalConstruct.
 */
#include "speech/qlSpeechControl/qlConfigManager.h"

#include "platform/base/try.h"
#include "platform/com/creation.h"
#include "platform/com/safearray.h"
#include "speech/common/RecordFields.h"
#include "speech/qlSpeechControl/qlVoiceConfig.h"

namespace vl::speech {

HRESULT qlConfigManager::FinalConstruct() {
    CLSID clsid{};
    if (FAILED(CLSIDFromProgID(u"QlSpeechControlBase.qlConfigurationSettings", &clsid))) {
        return E_FAIL;
    }
    // Success with a null pointer also counts as failure, because put_ConfigurationFile and
    // get_ConfigurationSettings use `settings_` without checking it.
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IqlConfigurationSettings,
                                settings_.put_void())) ||
        !settings_) {
        return E_FAIL;
    }
    return S_OK;
}

HRESULT qlConfigManager::put_SafeVoicesFile(BSTR path) {
    const auto voices = ReadSafeVoices(com::View(path));
    if (!voices) return E_FAIL;
    // A failure part-way returns at once, and the voices stored before it stay.
    for (const auto& voice : *voices) {
        com::ComPtr<qlVoiceConfig> record;
        VL_RETURN_IF_FAILED(com::CreateObject(record));
        // The record is filled through its private interface and then kept by its public one, the
        // type that VoiceConfig hands out.
        const auto init = record.As<IqlVoiceManagerConfigPrivate>();
        if (!init) return E_FAIL;
        VL_RETURN_IF_FAILED(init->Initialise(voice.id,
                                             voice.withBookmarks ? VARIANT_TRUE : VARIANT_FALSE,
                                             voice.pitch, voice.volume, voice.speed));
        // Records go by name and ids by number: lines "Anna,3" and "Anna,5" leave one record, from
        // the second line, while ids 3 and 5 both lead to "Anna".
        safeVoices_[voice.name] = record.As<IqlVoiceManagerConfig>();
        names_.AddSafeVoice(voice);
    }
    return S_OK;
}

HRESULT qlConfigManager::put_VoiceMap(BSTR path) {
    if (const auto lines = ReadVoiceMap(com::View(path))) {
        for (const auto& line : *lines)
            names_.AddMapping(line);
    }
    return S_OK;
}

HRESULT qlConfigManager::put_ConfigurationFile(BSTR path) {
    return settings_->put_ConfigurationFile(path);
}

HRESULT qlConfigManager::put_SubFile(BSTR path) {
    auto pairs = ReadSubstitutions(com::View(path));
    if (!pairs) return E_FAIL;
    // The whole list is replaced, unlike voices and mappings, which add up. A file without pairs
    // still sets it, so get_SubFile then gives an array instead of VT_EMPTY.
    substitutions_ = std::move(pairs);
    return S_OK;
}

HRESULT qlConfigManager::VoiceConfig(BSTR bstrVoice, IqlVoiceManagerConfig** config) {
    if (!config) return E_POINTER;
    *config = nullptr;
    const auto it = safeVoices_.find(std::u16string(com::View(bstrVoice)));
    // An unknown voice still answers S_OK with a null `config`, so callers must test the pointer
    // as well as the result.
    if (it != safeVoices_.end()) it->second.CopyTo(config);
    return S_OK;
}

HRESULT qlConfigManager::MappedVoiceFromVoice(BSTR bstrVoice, BSTR* mappedVoice) {
    return CopyText(names_.MappedVoiceFromVoice(std::u16string(com::View(bstrVoice))), mappedVoice);
}

HRESULT qlConfigManager::get_ConfigurationSettings(IqlConfigurationSettings** settings) {
    return settings_.CopyTo(settings);
}

HRESULT qlConfigManager::VoiceFromMappedVoice(BSTR bstrMappedVoice, BSTR* voice) {
    return CopyText(names_.VoiceFromMappedVoice(std::u16string(com::View(bstrMappedVoice))), voice);
}

HRESULT qlConfigManager::VoiceFromId(LONG lId, BSTR* voice) {
    if (!voice) return E_POINTER;
    *voice = nullptr;
    // The output was set to null first, so an unknown id fails without leaving a stale pointer
    // behind.
    const auto name = names_.VoiceFromId(lId);
    if (!name) return E_FAIL;
    return CopyText(*name, voice);
}

HRESULT qlConfigManager::get_SubFile(VARIANT* substitutions) {
    if (!substitutions) return E_POINTER;
    com::Variant list;
    // The array is built anew on each call, so a caller's changes to it do not reach the stored
    // list.
    if (substitutions_) list = com::Variant(com::SafeArray::OfStrings(*substitutions_));
    return list.CopyTo(substitutions);
}

}  // namespace vl::speech
