/*
 * Presents one ConfigurationValues object as COM properties. Setting ConfigurationFile reads the
 * files into it, and the getters report what it holds at that moment, which before the first
 * successful read is the built-in defaults.
 */
#include "speech/qlSpeechControlBase/qlConfigurationSettings.h"

#include "platform/com/safearray.h"
#include "speech/common/RecordFields.h"

namespace vl::speech {

HRESULT qlConfigurationSettings::put_ConfigurationFile(BSTR path) {
    // A missing lang.ini still gives S_OK, as Read reports only config.ini's failure.
    return values_.Read(com::View(path)) ? S_OK : E_FAIL;
}

HRESULT qlConfigurationSettings::get_SpeechServers(VARIANT* servers) {
    if (!servers) return E_POINTER;
    com::Variant list;
    // Files read without any server line give an array of no elements, which differs from the
    // empty variant of an object that has read nothing.
    if (const auto& names = values_.speechServers())
        list = com::Variant(com::SafeArray::OfStrings(*names));
    return list.CopyTo(servers);
}

HRESULT qlConfigurationSettings::get_StreamingLogFile(BSTR* path) {
    return CopyText(values_.streamingLogFile(), path);
}
HRESULT qlConfigurationSettings::get_ValidPronunciationChars(BSTR* chars) {
    return CopyText(values_.validPronunciationChars(), chars);
}
HRESULT qlConfigurationSettings::get_Locale(BSTR* locale) {
    return CopyText(values_.locale(), locale);
}
HRESULT qlConfigurationSettings::get_VoiceTimeout(LONG* ms) {
    return GetField(values_.voiceTimeoutMs(), ms);
}
HRESULT qlConfigurationSettings::get_SpeechTimeout(LONG* ms) {
    return GetField(values_.speechTimeoutMs(), ms);
}
HRESULT qlConfigurationSettings::get_BlankChars(BSTR* chars) {
    return CopyText(values_.blankChars(), chars);
}

}  // namespace vl::speech
