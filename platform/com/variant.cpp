/*
 * Implements the life cycle of a VARIANT and the class that owns one. The plain functions check
 * the kind, then treat references, arrays and single values separately, leaving single values to
 * the per-kind helpers. The owner class adds constructors that take ownership, moves that transfer
 * the bytes and empty the source, and typed reads that go through coercion. A VARIANT must be
 * initialised before it is cleared or used as a copy destination, because clearing trusts its kind
 * field.
 */
#include "platform/com/variant.h"

#include <cstring>

#include "platform/base/try.h"
#include "platform/com/dispatch.h"
#include "platform/com/safearray.h"
#include "platform/com/value_kinds.h"

namespace {

using namespace vl::com;

// VT_VARIANT is accepted as an array element or a reference target, but not as a direct value.
// VT_EMPTY and VT_NULL are the reverse: they cannot be combined with a flag.
bool IsValidKind(VARTYPE vt) {
    const VARTYPE base = vt & VT_TYPEMASK;
    if (vt & ~(VT_TYPEMASK | VT_ARRAY | VT_BYREF)) return false;
    if (vt & VT_ARRAY) return base != VT_EMPTY && base != VT_NULL && kinds::IsHeld(base);
    if (vt & VT_BYREF) return base != VT_EMPTY && base != VT_NULL && kinds::IsHeld(base);
    return kinds::IsHeld(base) && base != VT_VARIANT;
}

}  // namespace

void VariantInit(VARIANT* v) {
    if (!v) return;
    // Zeroes the payload too, so a later store to a small member such as `iVal` leaves the
    // remaining bytes zero.
    std::memset(v, 0, sizeof(VARIANT));
    v->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT* v) {
    if (!v) return E_INVALIDARG;
    if (!IsValidKind(v->vt)) return DISP_E_BADVARTYPE;
    // Tested before VT_ARRAY: with both flags set the payload is the caller's SAFEARRAY**, and
    // destroying it as an array would be wrong.
    if (v->vt & VT_BYREF) {
        // a reference owns nothing
    } else if (v->vt & VT_ARRAY) {
        // If the array cannot be destroyed, the function returns here and the VARIANT still holds
        // it.
        VL_RETURN_IF_FAILED(SafeArrayDestroy(v->parray));
    } else {
        kinds::FreeValue(v->vt, &v->llVal);
    }
    VariantInit(v);
    return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* src) {
    if (!dest || !src) return E_INVALIDARG;
    // Without this, clearing the destination would free the very value about to be copied.
    if (dest == src) return S_OK;
    if (!IsValidKind(src->vt)) return DISP_E_BADVARTYPE;
    VL_RETURN_IF_FAILED(VariantClear(dest));
    // The bitwise copy brings over the kind and plain values; owned pointers are replaced below.
    // As a plain VARIANT it has no destructor, so an early return frees nothing of the source's,
    // and `dest` is left VT_EMPTY.
    VARIANT copy = *src;
    if (src->vt & VT_BYREF) {
        // copied as the reference it is
    } else if (src->vt & VT_ARRAY) {
        VL_RETURN_IF_FAILED(SafeArrayCopy(src->parray, &copy.parray));
    } else if (const HRESULT hr = kinds::CopyValue(src->vt, &src->llVal, &copy.llVal); FAILED(hr)) {
        return hr;
    }
    *dest = copy;
    return S_OK;
}

HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* src) {
    if (!dest || !src) return E_INVALIDARG;
    if (!(src->vt & VT_BYREF)) return VariantCopy(dest, src);
    if (!IsValidKind(src->vt)) return DISP_E_BADVARTYPE;
    const VARTYPE vt = src->vt & ~VT_BYREF;
    if (!src->byref) return E_INVALIDARG;
    // The result takes the kind of the VARIANT pointed at: a reference to one holding VT_I4 yields
    // VT_I4.
    if (vt == VT_VARIANT) {
        if (src->pvarVal->vt & VT_BYREF) return E_INVALIDARG;  // one level of reference only
        VARIANT copy;
        VariantInit(&copy);
        // Copied before `dest` is cleared, because `dest` may be the VARIANT the reference points
        // at.
        VL_RETURN_IF_FAILED(VariantCopy(&copy, src->pvarVal));
        VariantClear(dest);
        *dest = copy;
        return S_OK;
    }
    VARIANT copy;
    VariantInit(&copy);
    copy.vt = vt;
    if (vt & VT_ARRAY) {
        VL_RETURN_IF_FAILED(SafeArrayCopy(*src->pparray, &copy.parray));
    } else if (const HRESULT hr = kinds::CopyValue(vt, src->byref, &copy.llVal); FAILED(hr)) {
        return hr;
    }
    // When both are the same VARIANT it is a reference, which owns nothing and can simply be
    // overwritten.
    if (dest != src) VariantClear(dest);
    *dest = copy;
    return S_OK;
}

namespace vl::com {

Variant::Variant(const VARIANT& other) {
    // Gives VariantCopy a valid destination to clear. Its result is dropped, so a copy that fails
    // yields VT_EMPTY.
    VariantInit(this);
    VariantCopy(this, &other);
}

Variant::Variant(Variant&& other) noexcept {
    std::memcpy(static_cast<VARIANT*>(this), static_cast<VARIANT*>(&other), sizeof(VARIANT));
    // Ownership has moved with the bytes; emptying the source keeps its destructor from freeing
    // them.
    VariantInit(&other);
}

Variant& Variant::operator=(const Variant& other) {
    if (this != &other) VariantCopy(this, &other);
    return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept {
    if (this != &other) {
        // Frees the old content first, since the bytes that follow overwrite its pointer.
        VariantClear(this);
        std::memcpy(static_cast<VARIANT*>(this), static_cast<VARIANT*>(&other), sizeof(VARIANT));
        VariantInit(&other);
    }
    return *this;
}

Variant::Variant(LONG value) : Variant() {
    vt = VT_I4;
    lVal = value;
}

Variant::Variant(double value) : Variant() {
    vt = VT_R8;
    dblVal = value;
}

Variant::Variant(bool value) : Variant() {
    vt = VT_BOOL;
    boolVal = ToVariantBool(value);
}

Variant::Variant(std::u16string_view text) : Variant() {
    vt = VT_BSTR;
    bstrVal = AllocBstr(text);
}

Variant::Variant(const char16_t* text) : Variant() {
    vt = VT_BSTR;
    bstrVal = SysAllocString(text);
}

Variant::Variant(IDispatch* object) : Variant() {
    vt = VT_DISPATCH;
    pdispVal = object;
    // The destructor releases this reference through VariantClear.
    if (object) object->AddRef();
}

Variant::Variant(IUnknown* object) : Variant() {
    vt = VT_UNKNOWN;
    punkVal = object;
    if (object) object->AddRef();
}

Variant::Variant(SafeArray&& array) : Variant() {
    // An empty SafeArray gives VT_EMPTY rather than an array kind with a null pointer.
    if (!array) return;
    // The element kind is read before Detach gives the array away.
    vt = VT_ARRAY | array.ElementType();
    parray = array.Detach();
}

Variant Variant::Bool(VARIANT_BOOL value) {
    return Of(VT_BOOL, &VARIANT::boolVal, value);
}

Variant Variant::I2(SHORT value) {
    return Of(VT_I2, &VARIANT::iVal, value);
}

Variant Variant::UI4(ULONG value) {
    return Of(VT_UI4, &VARIANT::ulVal, value);
}

Variant Variant::Date(DATE value) {
    return Of(VT_DATE, &VARIANT::date, value);
}

Variant Variant::Error(SCODE code) {
    return Of(VT_ERROR, &VARIANT::scode, code);
}

Variant Variant::Null() {
    Variant v;
    v.vt = VT_NULL;
    return v;
}

Variant Variant::BstrOf(BSTR value) {
    Variant v;
    v.vt = VT_BSTR;
    v.bstrVal = value ? SysAllocStringLen(value, SysStringLen(value)) : nullptr;
    return v;
}

Variant Variant::Adopt(VARIANT& raw) {
    Variant v;
    // Takes over pointers without copying or AddRef, so `raw` must be emptied to leave one owner.
    std::memcpy(static_cast<VARIANT*>(&v), &raw, sizeof(VARIANT));
    VariantInit(&raw);
    return v;
}

Variant Variant::ByRef(VARTYPE kind, void* target) {
    Variant v;
    v.vt = VT_BYREF | kind;
    // Stores just the address: `target` must have the type `kind` says and outlive the reference
    // and its shallow copies.
    v.byref = target;
    return v;
}

HRESULT Variant::Detach(VARIANT* out) {
    if (!out) return E_POINTER;
    // `out` must already be initialised, as its old value is freed. If that fails, this object
    // keeps its value.
    VL_RETURN_IF_FAILED(VariantClear(out));
    std::memcpy(out, static_cast<VARIANT*>(this), sizeof(VARIANT));
    VariantInit(this);
    return S_OK;
}

HRESULT Variant::CopyTo(VARIANT* out) const {
    if (!out) return E_POINTER;
    // Unlike Detach, treats `out` as uninitialised storage, so a value it already owned would not
    // be freed.
    VariantInit(out);
    return VariantCopy(out, this);
}

HRESULT Variant::ChangeType(VARTYPE kind, WORD flags) {
    return VariantChangeType(this, this, flags, kind);
}

// On failure the returned Variant is VT_EMPTY; pass `hr` to tell that from a real result.
Variant Variant::As(VARTYPE kind, HRESULT* hr, WORD flags) const {
    Variant out;
    const HRESULT result = VariantChangeType(&out, this, flags, kind);
    if (hr) *hr = result;
    return out;
}

// The fallback covers a failed coercion, not an empty value: VT_EMPTY coerces to 0, while the text
// "abc" returns the fallback.
LONG Variant::ToLong(LONG fallback) const {
    HRESULT hr;
    const Variant v = As(VT_I4, &hr);
    return SUCCEEDED(hr) ? v.lVal : fallback;
}

double Variant::ToDouble(double fallback) const {
    HRESULT hr;
    const Variant v = As(VT_R8, &hr);
    return SUCCEEDED(hr) ? v.dblVal : fallback;
}

bool Variant::ToBool(bool fallback) const {
    HRESULT hr;
    const Variant v = As(VT_BOOL, &hr);
    return SUCCEEDED(hr) ? v.boolVal != VARIANT_FALSE : fallback;
}

std::u16string Variant::ToString() const {
    HRESULT hr;
    // VARIANT_ALPHABOOL makes true read "True" here, where a plain coercion to VT_BSTR gives "-1".
    const Variant v = As(VT_BSTR, &hr, VARIANT_ALPHABOOL);
    return SUCCEEDED(hr) ? std::u16string(View(v.bstrVal)) : std::u16string();
}

}  // namespace vl::com
