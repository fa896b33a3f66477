#include "app/shell/ComCalls.h"

#include "platform/com/error_info.h"
#include "platform/vb/error.h"

namespace vl::app {

void RaiseFailure(HRESULT hr) {
    com::ErrorDetails details;
    com::TakeErrorInfo(details);
    const bool runtimeError = (std::uint32_t(hr) & 0xFFFF0000u) == 0x800A0000u;
    const std::int32_t number = runtimeError ? std::int32_t(hr & 0xFFFF) : std::int32_t(hr);
    vb::Raise(number, details.source, details.description);
}

void RaiseCreationFailure(HRESULT hr) {
    switch (hr) {
        case REGDB_E_CLASSNOTREG:
        case CO_E_DLLNOTFOUND:
        case CO_E_ERRORINDLL:
        case CLASS_E_CLASSNOTAVAILABLE:
            vb::Raise(429, {}, u"ActiveX component can't create object");
        default:
            RaiseFailure(hr);
    }
}

}  // namespace vl::app
