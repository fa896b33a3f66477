// A word/pronunciation pair as the pronunciation editor shows it; filled by the pronunciation
// list through the hidden interface.
#pragma once

#include "interfaces/QLSPEECHCONTROLLib.h"
#include "platform/com/object.h"

namespace vl::speech {

class qlPronunciation
    : public com::Object<com::Dual<IqlPronunciation>, com::Dual<IqlPronunciationPrivate>,
                         com::SupportErrorInfoFor<IqlPronunciation>> {
public:
    HRESULT get_Word(BSTR* word) override;
    HRESULT get_Pronunciation(BSTR* pronunciation) override;
    HRESULT put_Word(BSTR word) override;
    HRESULT put_Pronunciation(BSTR pronunciation) override;

private:
    com::Bstr word_;
    com::Bstr pronunciation_;
};

}  // namespace vl::speech
