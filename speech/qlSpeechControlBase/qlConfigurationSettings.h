// The engine configuration of config.ini and lang.ini for the speech service and every engine
// plug-in: one object, filled once through ConfigurationFile and afterwards only read.
#pragma once

#include "interfaces/QLSPEECHCONTROLBASELib.h"
#include "platform/com/object.h"
#include "speech/qlSpeechControlBase/ConfigurationValues.h"

namespace vl::speech {

class qlConfigurationSettings
    : public com::Object<com::Dual<IqlConfigurationSettings>,
                         com::SupportErrorInfoFor<IqlConfigurationSettings>> {
public:
    // E_FAIL, with every value as it was, when config.ini cannot be opened.
    HRESULT put_ConfigurationFile(BSTR path) override;
    // VT_EMPTY until a file was read, then VT_ARRAY|VT_BSTR from index 0.
    HRESULT get_SpeechServers(VARIANT* servers) override;
    HRESULT get_StreamingLogFile(BSTR* path) override;
    HRESULT get_ValidPronunciationChars(BSTR* chars) override;
    HRESULT get_Locale(BSTR* locale) override;
    HRESULT get_VoiceTimeout(LONG* ms) override;
    HRESULT get_SpeechTimeout(LONG* ms) override;
    HRESULT get_BlankChars(BSTR* chars) override;

private:
    ConfigurationValues values_;
};

}  // namespace vl::speech
