/*
 * Keeps one voice's settings as plain fields: Initialise stores all five together and the getters
 * pass them out through GetField, giving zeros and False until then.
 */
#include "speech/qlSpeechControl/qlVoiceConfig.h"

#include "speech/common/RecordFields.h"

namespace vl::speech {

HRESULT qlVoiceConfig::get_Id(LONG* id) {
    return GetField(id_, id);
}
HRESULT qlVoiceConfig::get_WithBookmarks(VARIANT_BOOL* bookmarks) {
    return GetField(withBookmarks_, bookmarks);
}
HRESULT qlVoiceConfig::get_Pitch(LONG* pitch) {
    return GetField(pitch_, pitch);
}
HRESULT qlVoiceConfig::get_Volume(LONG* volume) {
    return GetField(volume_, volume);
}
HRESULT qlVoiceConfig::get_Speed(LONG* speed) {
    return GetField(speed_, speed);
}

HRESULT qlVoiceConfig::Initialise(LONG lId, VARIANT_BOOL vbWithBookmarks, LONG lPitch, LONG lVolume,
                                  LONG lSpeed) {
    id_ = lId;
    // Any other value, such as 1, is stored as False, so get_WithBookmarks answers only the two
    // standard values.
    withBookmarks_ = vbWithBookmarks == VARIANT_TRUE ? VARIANT_TRUE : VARIANT_FALSE;
    pitch_ = lPitch;
    volume_ = lVolume;
    speed_ = lSpeed;
    return S_OK;
}

}  // namespace vl::speech
