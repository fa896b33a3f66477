// One line of safevoices.ini: the voice's id, bookmarks switch and its own pitch, volume and
// speed, set once through Initialise.
#pragma once

#include "interfaces/QLSPEECHCONTROLLib.h"
#include "platform/com/object.h"

namespace vl::speech {

class qlVoiceConfig
    : public com::Object<com::Dual<IqlVoiceManagerConfig>, com::Dual<IqlVoiceManagerConfigPrivate>,
                         com::SupportErrorInfoFor<IqlVoiceManagerConfig>> {
public:
    HRESULT get_Id(LONG* id) override;
    HRESULT get_WithBookmarks(VARIANT_BOOL* bookmarks) override;
    HRESULT get_Pitch(LONG* pitch) override;
    HRESULT get_Volume(LONG* volume) override;
    HRESULT get_Speed(LONG* speed) override;

    // Bookmarks are on only for exactly True (-1).
    HRESULT Initialise(LONG lId, VARIANT_BOOL vbWithBookmarks, LONG lPitch, LONG lVolume,
                       LONG lSpeed) override;

private:
    LONG id_ = 0;
    LONG speed_ = 0;
    LONG volume_ = 0;
    LONG pitch_ = 0;
    VARIANT_BOOL withBookmarks_ = VARIANT_FALSE;
};

}  // namespace vl::speech
