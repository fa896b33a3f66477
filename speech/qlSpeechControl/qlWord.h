// One word to speak, with the texts spoken just before and after it.
#pragma once

#include "interfaces/QLSPEECHCONTROLLib.h"
#include "platform/com/object.h"

namespace vl::speech {

class qlWord : public com::Object<com::Dual<IqlWord>, com::SupportErrorInfoFor<IqlWord>> {
public:
    HRESULT get_Word(BSTR* word) override;
    HRESULT put_Word(BSTR word) override;
    HRESULT get_Preword(BSTR* preword) override;
    HRESULT put_Preword(BSTR preword) override;
    HRESULT get_Postword(BSTR* postword) override;
    HRESULT put_Postword(BSTR postword) override;

private:
    com::Bstr word_;
    com::Bstr preword_;
    com::Bstr postword_;
};

}  // namespace vl::speech
