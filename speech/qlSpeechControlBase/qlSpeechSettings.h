// The settings of one speech request: made by the caller, handed to Speak, and written by the
// speech service (SitesID, BookmarksEnabled) before the engine reads it.
#pragma once

#include "interfaces/QLSPEECHCONTROLBASELib.h"
#include "platform/com/object.h"

namespace vl::speech {

class qlSpeechSettings : public com::Object<com::Dual<IqlSpeechSettings>,
                                            com::SupportErrorInfoFor<IqlSpeechSettings>> {
public:
    HRESULT get_BookmarksEnabled(VARIANT_BOOL* enabled) override;
    HRESULT put_BookmarksEnabled(VARIANT_BOOL enabled) override;
    HRESULT get_PronunciationsEnabled(VARIANT_BOOL* enabled) override;
    HRESULT put_PronunciationsEnabled(VARIANT_BOOL enabled) override;
    HRESULT get_SaveToMp3(VARIANT_BOOL* save) override;
    HRESULT put_SaveToMp3(VARIANT_BOOL save) override;
    HRESULT get_Mp3File(BSTR* file) override;
    HRESULT put_Mp3File(BSTR file) override;
    HRESULT get_WindowHandle(LONG* window) override;
    HRESULT put_WindowHandle(LONG window) override;
    HRESULT get_SitesID(BSTR* id) override;
    HRESULT put_SitesID(BSTR id) override;

private:
    VARIANT_BOOL pronunciationsEnabled_ = VARIANT_TRUE;
    VARIANT_BOOL bookmarksEnabled_ = VARIANT_TRUE;
    VARIANT_BOOL saveToMp3_ = VARIANT_FALSE;
    com::Bstr mp3File_;
    com::Bstr sitesId_;
    LONG windowHandle_ = 0;
};

}  // namespace vl::speech
