// The speech service's data files: the voices the system may offer (safevoices.ini), the names
// the user sees for them (voicemap.ini), the character substitutions (sub.ini) and the engine
// configuration (config.ini and lang.ini, through a qlConfigurationSettings). The main program
// sets the four paths once; the speech and plug-in managers read through the hidden interface.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "interfaces/QLSPEECHCONTROLLib.h"
#include "platform/com/object.h"
#include "speech/qlSpeechControl/VoiceConfigFiles.h"

namespace vl::speech {

class qlConfigManager
    : public com::Object<com::Dual<IqlConfigManager>, com::Dual<IqlConfigManagerPrivate>,
                         com::SupportErrorInfoFor<IqlConfigManager>> {
public:
    // Creates the configuration settings object by its ProgID; E_FAIL when there is none.
    HRESULT FinalConstruct();

    // E_FAIL when the file cannot be opened. Voices read again add to (or replace) the earlier.
    HRESULT put_SafeVoicesFile(BSTR path) override;
    // A missing voice map is no failure: voices then keep their own names.
    HRESULT put_VoiceMap(BSTR path) override;
    HRESULT put_ConfigurationFile(BSTR path) override;
    // E_FAIL, keeping the previous list, when the file cannot be opened.
    HRESULT put_SubFile(BSTR path) override;

    HRESULT VoiceConfig(BSTR bstrVoice, IqlVoiceManagerConfig** config) override;
    HRESULT MappedVoiceFromVoice(BSTR bstrVoice, BSTR* mappedVoice) override;
    HRESULT get_ConfigurationSettings(IqlConfigurationSettings** settings) override;
    HRESULT VoiceFromMappedVoice(BSTR bstrMappedVoice, BSTR* voice) override;
    // E_FAIL when no line of safevoices.ini had that id.
    HRESULT VoiceFromId(LONG lId, BSTR* voice) override;
    // VT_EMPTY until sub.ini was read, then VT_ARRAY|VT_BSTR: key, value, key, value, ...
    HRESULT get_SubFile(VARIANT* substitutions) override;

private:
    std::map<std::u16string, com::ComPtr<IqlVoiceManagerConfig>> safeVoices_;
    VoiceNames names_;
    std::optional<std::vector<std::u16string>> substitutions_;
    com::ComPtr<IqlConfigurationSettings> settings_;
};

}  // namespace vl::speech
