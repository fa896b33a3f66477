/*
 * Converts late-bound values to the types that control members take, each through Coerced, so that
 * a failed conversion always leaves as a run-time error and never as a default value.
 */
#include "platform/forms/late_binding.h"

#include "platform/base/text.h"
#include "platform/vb/error.h"

namespace vl::forms {

namespace {
// A number too large for the type raises overflow; other failures raise type mismatch.
com::Variant Coerced(const com::Variant& value, VARTYPE kind) {
    HRESULT hr = S_OK;
    com::Variant v = value.As(kind, &hr);
    if (FAILED(hr)) vb::Raise(hr == DISP_E_OVERFLOW ? vb::kOverflow : vb::kTypeMismatch);
    return v;
}
}  // namespace

bool IsMember(std::u16string_view name, std::u16string_view member) {
    return text::EqualsNoCase(name, member);
}

LONG LongOf(const com::Variant& value) {
    return Coerced(value, VT_I4).lVal;
}

double DoubleOf(const com::Variant& value) {
    return Coerced(value, VT_R8).dblVal;
}

bool BoolOf(const com::Variant& value) {
    // A VARIANT_BOOL holds -1 for true, so it is compared with 0, not 1.
    return Coerced(value, VT_BOOL).boolVal != 0;
}

std::u16string TextOf(const com::Variant& value) {
    const com::Variant v = Coerced(value, VT_BSTR);
    return v.ToString();
}

}  // namespace vl::forms
