// The COM boundary of a forms-language class: a member runs its body, and a run-time error it
// raises becomes the member's HRESULT (0x800A0000 + the error number, or the number itself when
// it already is an HRESULT) with the thread's error object holding the source and description.
// No exception crosses the boundary. Header-only: a component that includes it links vl_com.
//
//     HRESULT get_Speed(LONG* value) override { return vb::Out(value, core_.Speed); }
//     HRESULT WriteToSettings() override {
//         return vb::ComMember(kProgId, [&] { core_.WriteToSettings(); });
//     }
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "platform/com/bstr.h"
#include "platform/com/error_info.h"
#include "platform/com/variant.h"
#include "platform/vb/error.h"

namespace vl::vb {

// `source` names the class (its ProgID) when the error does not name a source of its own.
template <class Body>
HRESULT ComMember(std::u16string_view source, Body&& body) noexcept {
    ErrorInfo info;
    try {
        std::forward<Body>(body)();
        return S_OK;
    } catch (...) {
        info = CurrentErrorInfo();
    }
    try {
        com::ErrorDetails details;
        details.source = info.source.empty() ? std::u16string(source) : info.source;
        details.description = info.description;
        return com::ReportError(HResultOf(info.number), details);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

// The text of an [in] BSTR (a null one reads as empty).
inline std::u16string In(BSTR text) {
    return std::u16string(com::View(text));
}

// [out] values; E_POINTER for a null pointer.
inline HRESULT Out(BSTR* out, std::u16string_view text) {
    if (!out) return E_POINTER;
    *out = com::AllocBstr(text);
    return *out ? S_OK : E_OUTOFMEMORY;
}
inline HRESULT OutBool(VARIANT_BOOL* out, bool value) {
    if (!out) return E_POINTER;
    *out = ToVariantBool(value);
    return S_OK;
}
template <class T>
HRESULT Out(T* out, T value) {
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
}
// The empty result of a procedure that returns a variant it never sets.
inline HRESULT OutEmpty(VARIANT* out) {
    if (!out) return E_POINTER;
    VariantInit(out);
    return S_OK;
}

}  // namespace vl::vb
