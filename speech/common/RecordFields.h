// The field accessors of the speech records: a getter hands out a copy (E_POINTER for a null out
// pointer), a setter stores a copy of its argument unchanged (a null text stays null and reads as
// empty; a 16-bit Boolean keeps whatever value it was given).
#pragma once

#include <string_view>

#include "platform/com/bstr.h"

namespace vl::speech {

template <typename T>
HRESULT GetField(const T& field, T* out) {
    if (!out) return E_POINTER;
    *out = field;
    return S_OK;
}
template <typename T>
HRESULT SetField(T& field, T value) {
    field = value;
    return S_OK;
}
// A new copy of a text for a BSTR out parameter.
inline HRESULT CopyText(std::u16string_view text, BSTR* out) {
    if (!out) return E_POINTER;
    return com::Bstr(text).CopyTo(out);
}
inline HRESULT SetField(com::Bstr& field, BSTR value) {
    field = com::Bstr::CopyOf(value);
    return S_OK;
}

}  // namespace vl::speech
