// VARIANT: the self-describing value of OLE Automation, and its owner `Variant`.
//
// Kinds held here: VT_EMPTY, VT_NULL, the integer kinds (I1, I2, I4, I8, UI1, UI2, UI4, UI8, INT,
// UINT), R4, R8, DATE, BSTR, DISPATCH, UNKNOWN, ERROR, BOOL, VT_ARRAY combined with an element
// kind, and VT_BYREF combined with any of these (the VARIANT then points at the caller's value
// and owns nothing).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/com/bstr.h"
#include "platform/com/com_ptr.h"
#include "platform/com/types.h"

struct IDispatch;
struct SAFEARRAY;

enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_DECIMAL = 14,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_VOID = 24,
    VT_HRESULT = 25,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
    VT_TYPEMASK = 0x0FFF,
};

struct VARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONGLONG llVal;
        LONG lVal;
        BYTE bVal;
        SHORT iVal;
        FLOAT fltVal;
        DOUBLE dblVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        DATE date;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        SAFEARRAY* parray;
        BYTE* pbVal;
        SHORT* piVal;
        LONG* plVal;
        LONGLONG* pllVal;
        FLOAT* pfltVal;
        DOUBLE* pdblVal;
        VARIANT_BOOL* pboolVal;
        SCODE* pscode;
        DATE* pdate;
        BSTR* pbstrVal;
        IUnknown** ppunkVal;
        IDispatch** ppdispVal;
        SAFEARRAY** pparray;
        VARIANT* pvarVal;
        void* byref;
        signed char cVal;
        USHORT uiVal;
        ULONG ulVal;
        ULONGLONG ullVal;
        INT intVal;
        UINT uintVal;
        signed char* pcVal;
        USHORT* puiVal;
        ULONG* pulVal;
        ULONGLONG* pullVal;
        INT* pintVal;
        UINT* puintVal;
        struct {
            void* pvRecord;
            void* pRecInfo;
        } record;  // keeps the platform's size (16 bytes of payload room)
    };
};
using VARIANTARG = VARIANT;

// Flags of VariantChangeType.
constexpr WORD VARIANT_NOVALUEPROP = 0x01;  // an object is not read through its default member
constexpr WORD VARIANT_ALPHABOOL = 0x02;    // Booleans become "True"/"False" rather than "-1"/"0"

void VariantInit(VARIANT* v);
// Frees what the VARIANT owns and leaves it VT_EMPTY; DISP_E_BADVARTYPE for a kind not held here.
HRESULT VariantClear(VARIANT* v);
// Deep copy (BSTRs and arrays copied, interfaces AddRef'ed); a VT_BYREF source stays a reference.
HRESULT VariantCopy(VARIANT* dest, const VARIANT* src);
// As VariantCopy, but a VT_BYREF source is copied as the value it points at.
HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* src);
// Coerces `src` to kind `vt` into `dest` (which may be `src`). DISP_E_TYPEMISMATCH when no
// coercion exists, DISP_E_OVERFLOW when the value does not fit.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, WORD flags, VARTYPE vt);
HRESULT VariantChangeTypeEx(VARIANT* dest, const VARIANT* src, LCID lcid, WORD flags, VARTYPE vt);

namespace vl::com {

class SafeArray;

// Owns one VARIANT. Same layout as VARIANT, so arrays of Variant can serve as DISPPARAMS.
class Variant : public VARIANT {
public:
    Variant() { VariantInit(this); }
    Variant(const VARIANT& other);  // deep copy
    Variant(const Variant& other) : Variant(static_cast<const VARIANT&>(other)) {}
    Variant(Variant&& other) noexcept;
    ~Variant() { VariantClear(this); }
    Variant& operator=(const Variant& other);
    Variant& operator=(Variant&& other) noexcept;

    // The obvious kinds convert implicitly; 16-bit values say what they are (Bool or I2).
    Variant(LONG value);
    Variant(double value);
    Variant(bool value);
    Variant(std::u16string_view text);
    Variant(const char16_t* text);  // null gives a null BSTR
    Variant(IDispatch* object);     // AddRef'ed
    Variant(IUnknown* object);      // AddRef'ed
    Variant(SafeArray&& array);     // VT_ARRAY with the array's element kind

    static Variant Bool(VARIANT_BOOL value);
    static Variant I2(SHORT value);
    static Variant I4(LONG value) { return Variant(value); }
    static Variant UI4(ULONG value);
    static Variant R8(double value) { return Variant(value); }
    static Variant Date(DATE value);
    static Variant Error(SCODE code);
    static Variant Null();
    static Variant BstrOf(BSTR value);   // copies; null stays a null BSTR
    static Variant Adopt(VARIANT& raw);  // takes the value; `raw` is left VT_EMPTY
    // A reference to a value of the caller's (VT_BYREF | kind); owns nothing.
    static Variant ByRef(VARTYPE kind, void* target);

    VARTYPE type() const { return vt; }
    void Clear() { VariantClear(this); }
    // Hands the value out through an [out] VARIANT* (freed first), leaving this VT_EMPTY.
    HRESULT Detach(VARIANT* out);
    HRESULT CopyTo(VARIANT* out) const;

    // Coerces in place; the HRESULT of VariantChangeType.
    HRESULT ChangeType(VARTYPE kind, WORD flags = 0);
    // A coerced copy; nullopt-like failure is reported through `hr`.
    Variant As(VARTYPE kind, HRESULT* hr = nullptr, WORD flags = 0) const;

    // Typed reads by coercion (the default when the value does not coerce).
    LONG ToLong(LONG fallback = 0) const;
    double ToDouble(double fallback = 0) const;
    bool ToBool(bool fallback = false) const;
    std::u16string ToString() const;  // "" when it does not coerce

private:
    template <typename T>
    static Variant Of(VARTYPE kind, T VARIANT::*field, T value) {
        Variant v;
        v.vt = kind;
        v.*field = value;
        return v;
    }
};

static_assert(sizeof(Variant) == sizeof(VARIANT));

}  // namespace vl::com
