/*
 * Keeps the five properties of a voice, with getters and setters working on the same fields. A
 * change made through one pointer to the object is therefore seen by every other holder.
 */
#include "speech/qlSpeechControlBase/qlVoice.h"

#include "speech/common/RecordFields.h"

namespace vl::speech {

HRESULT qlVoice::get_Id(LONG* id) {
    return GetField(id_, id);
}
HRESULT qlVoice::get_Name(BSTR* name) {
    return name_.CopyTo(name);
}
HRESULT qlVoice::get_VoiceType(BSTR* type) {
    return voiceType_.CopyTo(type);
}
// VARIANT_FALSE until set, so a voice claims events only when its creator says so.
HRESULT qlVoice::get_SupportsEvents(VARIANT_BOOL* supports) {
    return GetField(supportsEvents_, supports);
}
HRESULT qlVoice::get_SupportsSavingToMp3(VARIANT_BOOL* supports) {
    return GetField(supportsSavingToMp3_, supports);
}

HRESULT qlVoice::put_Id(LONG id) {
    // Nothing here checks that the number is unique among voices.
    return SetField(id_, id);
}
HRESULT qlVoice::put_Name(BSTR name) {
    return SetField(name_, name);
}
HRESULT qlVoice::put_VoiceType(BSTR type) {
    return SetField(voiceType_, type);
}
HRESULT qlVoice::put_SupportsEvents(VARIANT_BOOL supports) {
    return SetField(supportsEvents_, supports);
}
HRESULT qlVoice::put_SupportsSavingToMp3(VARIANT_BOOL supports) {
    return SetField(supportsSavingToMp3_, supports);
}

}  // namespace vl::speech
