// The forms language's side of a call into a component: a failed call raises the run-time error
// it reports, the one translation every component of the program uses, so that the same failure
// carries the same number whichever component made the call. Header-only: a component that
// includes it links vl_com.
//
//     vb::Check(settings->put_SaveToMp3(VARIANT_TRUE));
#pragma once

#include <cstdint>

#include "platform/com/error_info.h"
#include "platform/vb/error.h"

namespace vl::vb {

// Raises the error a failed call reports: a code 0x800A.... is the run-time error of its low
// word, any other failure keeps its HRESULT as the number. The description and source are the
// error object's when the component raised one, else the runtime's text for the number.
[[noreturn]] inline void RaiseFailure(HRESULT hr) {
    com::ErrorDetails details;
    com::TakeErrorInfo(details);
    const bool runtimeError = (std::uint32_t(hr) & 0xFFFF0000u) == 0x800A0000u;
    const std::int32_t number = runtimeError ? std::int32_t(hr & 0xFFFF) : std::int32_t(hr);
    Raise(number, details.source, details.description);
}

inline void Check(HRESULT hr) {
    if (FAILED(hr)) RaiseFailure(hr);
}

}  // namespace vl::vb
