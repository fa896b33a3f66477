// One voice: created by an engine plug-in for each voice it offers, renamed and numbered in place
// by the plug-in manager, and then shared by every holder of the voice list.
#pragma once

#include "interfaces/QLSPEECHCONTROLBASELib.h"
#include "platform/com/object.h"

namespace vl::speech {

class qlVoice : public com::Object<com::Dual<IqlVoice>, com::Dual<IqlVoicePrivate>,
                                   com::SupportErrorInfoFor<IqlVoice>> {
public:
    HRESULT get_Id(LONG* id) override;
    HRESULT get_Name(BSTR* name) override;
    HRESULT get_VoiceType(BSTR* type) override;
    HRESULT get_SupportsEvents(VARIANT_BOOL* supports) override;
    HRESULT get_SupportsSavingToMp3(VARIANT_BOOL* supports) override;

    HRESULT put_Id(LONG id) override;
    HRESULT put_Name(BSTR name) override;
    HRESULT put_VoiceType(BSTR type) override;
    HRESULT put_SupportsEvents(VARIANT_BOOL supports) override;
    HRESULT put_SupportsSavingToMp3(VARIANT_BOOL supports) override;

private:
    LONG id_ = 0;
    com::Bstr name_;
    com::Bstr voiceType_;
    VARIANT_BOOL supportsEvents_ = VARIANT_FALSE;
    VARIANT_BOOL supportsSavingToMp3_ = VARIANT_FALSE;
};

}  // namespace vl::speech
