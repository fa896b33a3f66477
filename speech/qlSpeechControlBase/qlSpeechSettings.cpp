/*
 * Holds the settings of one request as plain properties, each getter and setter pair working on
 * one field. The fields are independent here: setting SaveToMp3 neither needs nor changes Mp3File,
 * so whoever reads the object must look at the combination.
 */
#include "speech/qlSpeechControlBase/qlSpeechSettings.h"

#include "speech/common/RecordFields.h"

namespace vl::speech {

HRESULT qlSpeechSettings::get_BookmarksEnabled(VARIANT_BOOL* enabled) {
    return GetField(bookmarksEnabled_, enabled);
}
HRESULT qlSpeechSettings::put_BookmarksEnabled(VARIANT_BOOL enabled) {
    return SetField(bookmarksEnabled_, enabled);
}
HRESULT qlSpeechSettings::get_PronunciationsEnabled(VARIANT_BOOL* enabled) {
    return GetField(pronunciationsEnabled_, enabled);
}
HRESULT qlSpeechSettings::put_PronunciationsEnabled(VARIANT_BOOL enabled) {
    return SetField(pronunciationsEnabled_, enabled);
}
HRESULT qlSpeechSettings::get_SaveToMp3(VARIANT_BOOL* save) {
    // Off until set, unlike bookmarks and pronunciations, which start as VARIANT_TRUE.
    return GetField(saveToMp3_, save);
}
HRESULT qlSpeechSettings::put_SaveToMp3(VARIANT_BOOL save) {
    return SetField(saveToMp3_, save);
}
HRESULT qlSpeechSettings::get_Mp3File(BSTR* file) {
    return mp3File_.CopyTo(file);
}
HRESULT qlSpeechSettings::put_Mp3File(BSTR file) {
    return SetField(mp3File_, file);
}
HRESULT qlSpeechSettings::get_WindowHandle(LONG* window) {
    // 0 until a caller sets it, so 0 has to be read as no window given.
    return GetField(windowHandle_, window);
}
HRESULT qlSpeechSettings::put_WindowHandle(LONG window) {
    return SetField(windowHandle_, window);
}
HRESULT qlSpeechSettings::get_SitesID(BSTR* id) {
    return sitesId_.CopyTo(id);
}
HRESULT qlSpeechSettings::put_SitesID(BSTR id) {
    return SetField(sitesId_, id);
}

}  // namespace vl::speech
