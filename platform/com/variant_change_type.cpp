// VariantChangeType: Automation's coercion between value kinds.
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "platform/base/text.h"
#include "platform/base/try.h"
#include "platform/com/dispatch.h"
#include "platform/com/ole_date.h"
#include "platform/com/safearray.h"
#include "platform/com/variant.h"

namespace {

using vl::com::Variant;

// A number on its way between kinds: integers stay exact, everything else is a double.
struct Number {
    // Says which one of `i`, `u` and `d` holds the value; the others stay zero.
    enum Kind { Signed, Unsigned, Real } kind;
    std::int64_t i = 0;
    std::uint64_t u = 0;
    double d = 0;
};

// Used for both sources and targets. VT_ERROR is left out although its payload is an integer, so
// result codes do not turn into numbers.
bool IsNumberKind(VARTYPE vt) {
    switch (vt) {
        case VT_I1:
        case VT_I2:
        case VT_I4:
        case VT_I8:
        case VT_INT:
        case VT_UI1:
        case VT_UI2:
        case VT_UI4:
        case VT_UI8:
        case VT_UINT:
        case VT_R4:
        case VT_R8:
        case VT_DATE:
        case VT_BOOL:
            return true;
        default:
            return false;
    }
}

Number ReadNumber(const VARIANT& v) {
    switch (v.vt) {
        case VT_I1:
            return {Number::Signed, v.cVal};
        case VT_I2:
            return {Number::Signed, v.iVal};
        case VT_I4:
            return {Number::Signed, v.lVal};
        case VT_INT:
            return {Number::Signed, v.intVal};
        case VT_I8:
            return {Number::Signed, v.llVal};
        // True is stored as -1, so it converts to the number -1, not 1.
        case VT_BOOL:
            return {Number::Signed, v.boolVal};
        case VT_UI1:
            return {Number::Unsigned, 0, v.bVal};
        case VT_UI2:
            return {Number::Unsigned, 0, v.uiVal};
        case VT_UI4:
            return {Number::Unsigned, 0, v.ulVal};
        case VT_UINT:
            return {Number::Unsigned, 0, v.uintVal};
        case VT_UI8:
            return {Number::Unsigned, 0, v.ullVal};
        case VT_R4:
            return {Number::Real, 0, 0, v.fltVal};
        case VT_R8:
            return {Number::Real, 0, 0, v.dblVal};
        case VT_DATE:
            return {Number::Real, 0, 0, v.date};
        default:
            // A signed zero for other kinds; callers check IsNumberKind first so that this is not
            // taken for a real value.
            return {Number::Signed};
    }
}

// Numbers in text: blanks around, a sign, digits with a decimal point and an exponent, or the
// language's "&H" (hexadecimal) and "&O" (octal) forms.
std::optional<Number> ParseNumber(std::u16string_view s) {
    // Blanks and tabs are trimmed; other white space makes the text invalid.
    while (!s.empty() && (s.front() == u' ' || s.front() == u'\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == u' ' || s.back() == u'\t'))
        s.remove_suffix(1);
    if (s.empty()) return std::nullopt;
    std::string ascii;
    for (char16_t c : s) {
        // Refusing non-ASCII text makes the narrowing to char exact and keeps digits of other
        // scripts out.
        if (c > 127) return std::nullopt;
        ascii += static_cast<char>(c);
    }
    // Needs at least one character after the prefix. A bare "&H" goes on to the decimal scan and
    // fails there for lack of digits.
    if (ascii.size() > 2 && ascii[0] == '&' &&
        (ascii[1] == 'H' || ascii[1] == 'h' || ascii[1] == 'O' || ascii[1] == 'o')) {
        const int base = (ascii[1] == 'H' || ascii[1] == 'h') ? 16 : 8;
        std::uint64_t value = 0;
        for (std::size_t i = 2; i < ascii.size(); ++i) {
            // Setting bit 0x20 folds letters to lower case, so 'F' gives 'f' - 'a' + 10 = 15. A
            // character that is not a hexadecimal digit gives 99, which is beyond either base.
            const int digit = std::isxdigit(static_cast<unsigned char>(ascii[i]))
                                  ? (std::isdigit(static_cast<unsigned char>(ascii[i]))
                                         ? ascii[i] - '0'
                                         : (ascii[i] | 0x20) - 'a' + 10)
                                  : 99;
            // Also refuses an '8' in octal. The value must have its top four bits clear before
            // another digit is added, or multiplying by 16 would lose them.
            if (digit >= base || value > (std::numeric_limits<std::uint64_t>::max() >> 4))
                return std::nullopt;
            value = value * base + digit;
        }
        // Up to 16 bits reads as a signed 16-bit value, up to 32 bits as a signed 32-bit one.
        if (value <= 0xFFFF) return Number{Number::Signed, std::int16_t(value)};
        // So &H10000 is 65536 and &HFFFFFFFF is -1.
        if (value <= 0xFFFFFFFFu) return Number{Number::Signed, std::int32_t(value)};
        return Number{Number::Unsigned, 0, value};
    }
    // This scan just validates the shape. The library functions below stop quietly at the first
    // bad character, so the whole text has to be checked before they run.
    std::size_t i = 0;
    if (ascii[i] == '+' || ascii[i] == '-') ++i;
    // `digits` accepts a digit on either side of the point: ".5" and "5." pass, "." does not.
    // `real` records a point or exponent, which rules out the integer path.
    bool digits = false, real = false;
    while (i < ascii.size() && std::isdigit(static_cast<unsigned char>(ascii[i])))
        ++i, digits = true;
    if (i < ascii.size() && ascii[i] == '.') {
        real = true;
        ++i;
        while (i < ascii.size() && std::isdigit(static_cast<unsigned char>(ascii[i])))
            ++i, digits = true;
    }
    if (!digits) return std::nullopt;
    if (i < ascii.size() && (ascii[i] == 'e' || ascii[i] == 'E')) {
        real = true;
        ++i;
        if (i < ascii.size() && (ascii[i] == '+' || ascii[i] == '-')) ++i;
        const std::size_t expStart = i;
        while (i < ascii.size() && std::isdigit(static_cast<unsigned char>(ascii[i])))
            ++i;
        // An exponent mark needs digits after it, so "1e" and "1e+" are refused.
        if (i == expStart) return std::nullopt;
    }
    // Anything left over, as in "12abc", makes the whole text invalid rather than yielding 12.
    if (i != ascii.size()) return std::nullopt;
    if (!real) {
        // strtoll sets errno on overflow but does not reset it on success, so an old error would
        // be misread.
        errno = 0;
        const long long v = std::strtoll(ascii.c_str(), nullptr, 10);
        // Integers beyond 64 signed bits fall through and are read as doubles: 9223372036854775808
        // becomes a Real.
        if (errno == 0) return Number{Number::Signed, v};
    }
    return Number{Number::Real, 0, 0, std::strtod(ascii.c_str(), nullptr)};
}

// Round half to even, as the platform rounds reals to integers.
double RoundEven(double d) {
    // nearbyint follows the current rounding mode, which by default takes ties to even: 2.5 gives
    // 2 and 3.5 gives 4.
    return std::nearbyint(d);
}

// Stores `n` in `out` if it fits T. On overflow `out` is not written, so the caller's VARIANT
// stays as it was.
template <typename T>
HRESULT ToInteger(const Number& n, T& out) {
    using L = std::numeric_limits<T>;
    switch (n.kind) {
        case Number::Signed:
            if constexpr (std::is_signed_v<T>) {
                if (n.i < std::int64_t(L::min()) || n.i > std::int64_t(L::max()))
                    return DISP_E_OVERFLOW;
            } else {
                // The sign is tested before the cast: -1 as an unsigned 64-bit value is the
                // largest one and would pass for VT_UI8.
                if (n.i < 0 || std::uint64_t(n.i) > std::uint64_t(L::max())) return DISP_E_OVERFLOW;
            }
            out = static_cast<T>(n.i);
            return S_OK;
        case Number::Unsigned:
            if (n.u > std::uint64_t(L::max())) return DISP_E_OVERFLOW;
            out = static_cast<T>(n.u);
            return S_OK;
        case Number::Real: {
            // Rounds before the range check, so for a SHORT 32767.4 fits as 32767 while 32767.5
            // becomes 32768 and overflows.
            const double r = RoundEven(n.d);
            // The limits as doubles: the upper one is exclusive (2^63 and 2^64 are exact doubles).
            const double low = double(L::min());
            // For a LONG this is 2147483648. The 64-bit maximum already rounds up to 2^63 as a
            // double, and adding 1 leaves it there.
            const double high = double(L::max()) + 1.0;
            // Written as a negated test so that NaN, which fails both comparisons, is refused as
            // well. Casting an out-of-range double to an integer is undefined.
            if (!(r >= low && r < high)) return DISP_E_OVERFLOW;
            out = static_cast<T>(r);
            return S_OK;
        }
    }
    return DISP_E_TYPEMISMATCH;
}

// 64-bit integers beyond 2^53 may lose their low digits here, which is why integer targets do not
// go through this function.
double ToReal(const Number& n) {
    switch (n.kind) {
        case Number::Signed:
            return double(n.i);
        case Number::Unsigned:
            return double(n.u);
        case Number::Real:
            return n.d;
    }
    return 0;
}

// Tests the unrounded value, so 0.4 becomes True as a Boolean even though it is 0 as an integer.
bool IsZero(const Number& n) {
    return n.kind == Number::Signed ? n.i == 0 : n.kind == Number::Unsigned ? n.u == 0 : n.d == 0;
}

std::u16string NumberText(const VARIANT& v, WORD flags) {
    char buffer[64];
    switch (v.vt) {
        case VT_BOOL:
            if (flags & VARIANT_ALPHABOOL) return v.boolVal ? u"True" : u"False";
            std::snprintf(buffer, sizeof buffer, "%d", int(v.boolVal));
            break;
        case VT_R4:
            // Seven significant digits hide the noise of widening: the float 0.1 prints as "0.1",
            // not "0.100000001490116".
            std::snprintf(buffer, sizeof buffer, "%.7G", double(v.fltVal));
            break;
        case VT_R8:
            // The G format drops trailing zeros and moves to an exponent for large values, so 1e15
            // prints as "1E+15".
            std::snprintf(buffer, sizeof buffer, "%.15G", v.dblVal);
            break;
        case VT_DATE:
            return vl::com::date::Format(v.date);
        default: {
            // The real kinds are handled above, so what arrives here is Signed or Unsigned.
            const Number n = ReadNumber(v);
            if (n.kind == Number::Unsigned)
                std::snprintf(buffer, sizeof buffer, "%llu", static_cast<unsigned long long>(n.u));
            else
                std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(n.i));
        }
    }
    return vl::text::FromUtf8(buffer);
}

// Writes number `n` as kind `vt` into `out` (VT_EMPTY before).
HRESULT StoreNumber(const Number& n, VARTYPE vt, VARIANT& out) {
    // The payload is written first and the kind last. Any failure therefore leaves `out` VT_EMPTY,
    // with nothing for its owner to free.
    HRESULT hr = S_OK;
    switch (vt) {
        case VT_I1:
            hr = ToInteger(n, out.cVal);
            break;
        case VT_I2:
            hr = ToInteger(n, out.iVal);
            break;
        case VT_I4:
            hr = ToInteger(n, out.lVal);
            break;
        case VT_INT:
            hr = ToInteger(n, out.intVal);
            break;
        case VT_I8:
            hr = ToInteger(n, out.llVal);
            break;
        case VT_UI1:
            hr = ToInteger(n, out.bVal);
            break;
        case VT_UI2:
            hr = ToInteger(n, out.uiVal);
            break;
        case VT_UI4:
            hr = ToInteger(n, out.ulVal);
            break;
        case VT_UINT:
            hr = ToInteger(n, out.uintVal);
            break;
        case VT_UI8:
            hr = ToInteger(n, out.ullVal);
            break;
        case VT_BOOL:
            // Any non-zero number is stored as VARIANT_TRUE, so 2 read back as an integer is -1.
            out.boolVal = IsZero(n) ? VARIANT_FALSE : VARIANT_TRUE;
            break;
        case VT_R4: {
            const double d = ToReal(n);
            // A finite value too large for a float, such as 1e39, overflows; infinities and NaN
            // are passed on as they are.
            if (std::isfinite(d) && std::fabs(d) > FLT_MAX) return DISP_E_OVERFLOW;
            out.fltVal = static_cast<float>(d);
            break;
        }
        case VT_R8:
            out.dblVal = ToReal(n);
            break;
        case VT_DATE: {
            const double d = ToReal(n);
            // As in ToInteger, the negated form turns NaN away together with dates outside the
            // range.
            if (!(d >= vl::com::date::kMin && d <= vl::com::date::kMax)) return DISP_E_OVERFLOW;
            out.date = d;
            break;
        }
        default:
            return DISP_E_TYPEMISMATCH;
    }
    if (SUCCEEDED(hr)) out.vt = vt;
    return hr;
}

// Separates an unsupported target (DISP_E_BADVARTYPE) from a supported one this source cannot
// reach (DISP_E_TYPEMISMATCH). VT_VARIANT is not listed.
bool IsTargetKind(VARTYPE vt) {
    return vt == VT_EMPTY || vt == VT_NULL || vt == VT_BSTR || vt == VT_DISPATCH ||
           vt == VT_UNKNOWN || vt == VT_ERROR || IsNumberKind(vt);
}

// Coerces `src` (no VT_BYREF) into the VT_EMPTY `out`.
HRESULT Convert(const VARIANT& src, WORD flags, VARTYPE vt, VARIANT& out) {
    // Comes before the refusals below, so arrays, VT_NULL and VT_ERROR can still be copied to
    // their own kind.
    if (src.vt == vt) return VariantCopy(&out, &src);
    // Arrays have no coercion, not even between element kinds. Testing this before IsTargetKind
    // makes an array target a mismatch rather than a bad kind.
    if ((src.vt & VT_ARRAY) || (vt & VT_ARRAY)) return DISP_E_TYPEMISMATCH;
    if (!IsTargetKind(vt)) return DISP_E_BADVARTYPE;
    // `out` is already VT_EMPTY, so there is nothing to store.
    if (vt == VT_EMPTY) return S_OK;
    switch (src.vt) {
        case VT_EMPTY:
            if (vt == VT_BSTR) {
                // An allocated zero-length BSTR, not a null one.
                out.bstrVal = SysAllocStringLen(u"", 0);
                out.vt = VT_BSTR;
                return S_OK;
            }
            if (IsNumberKind(vt)) return StoreNumber(Number{Number::Signed}, vt, out);
            return DISP_E_TYPEMISMATCH;
        case VT_NULL:
        case VT_ERROR:
            return DISP_E_TYPEMISMATCH;
        case VT_DISPATCH:
        case VT_UNKNOWN: {
            // VT_DISPATCH can be read through this member because IDispatch derives from IUnknown
            // and the union shares one pointer.
            IUnknown* object = src.punkVal;
            if (vt == VT_DISPATCH || vt == VT_UNKNOWN) {
                // A null object has nothing to query, but it may still change between the two
                // interface kinds.
                if (!object) {
                    out.vt = vt;
                    out.punkVal = nullptr;
                    return S_OK;
                }
                void* p = nullptr;
                const HRESULT hr =
                    object->QueryInterface(vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown, &p);
                if (FAILED(hr)) return DISP_E_TYPEMISMATCH;
                out.vt = vt;
                // QueryInterface has already added the reference that `out` now owns, so no AddRef
                // follows. `byref` serves as the untyped view of the payload.
                out.byref = p;
                return S_OK;
            }
            // An object stands for the value of its default member.
            if (src.vt != VT_DISPATCH || !src.pdispVal || (flags & VARIANT_NOVALUEPROP))
                return DISP_E_TYPEMISMATCH;
            DISPPARAMS none{nullptr, nullptr, 0, 0};
            // Owns whatever Invoke returns, so the value is freed on each path out, including the
            // refusals.
            Variant value;
            if (FAILED(src.pdispVal->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT,
                                            DISPATCH_PROPERTYGET, &none, &value, nullptr,
                                            nullptr)) ||
                value.vt == VT_DISPATCH || value.vt == VT_UNKNOWN)
                return DISP_E_TYPEMISMATCH;
            // Goes through the public function so that a value returned as a reference is followed
            // too. A default member holding the text "12" thus converts to VT_I4 as 12.
            return VariantChangeType(&out, &value, flags, vt);
        }
        case VT_BSTR: {
            const auto text = vl::com::View(src.bstrVal);
            // The names match in any case but without trimming. Other text falls through to the
            // number rules, so "0" is False and "maybe" is a mismatch.
            if (vt == VT_BOOL) {
                if (vl::text::EqualsNoCase(text, u"True") ||
                    vl::text::EqualsNoCase(text, u"False")) {
                    out.vt = VT_BOOL;
                    out.boolVal =
                        vl::text::EqualsNoCase(text, u"True") ? VARIANT_TRUE : VARIANT_FALSE;
                    return S_OK;
                }
            }
            // Text that does not parse as a date is tried below as a number of days.
            if (vt == VT_DATE) {
                if (auto d = vl::com::date::Parse(text)) {
                    out.vt = VT_DATE;
                    out.date = *d;
                    return S_OK;
                }
            }
            // Keeps VT_NULL, VT_ERROR and the object kinds from being offered to the number
            // parser.
            if (!IsNumberKind(vt)) return DISP_E_TYPEMISMATCH;
            const auto n = ParseNumber(text);
            if (!n) return DISP_E_TYPEMISMATCH;
            return StoreNumber(*n, vt, out);
        }
        default:
            break;
    }
    // ReadNumber answers zero for kinds it does not know, so they are stopped here instead of
    // becoming 0.
    if (!IsNumberKind(src.vt)) return DISP_E_BADVARTYPE;
    if (vt == VT_BSTR) {
        out.bstrVal = vl::com::AllocBstr(NumberText(src, flags));
        out.vt = VT_BSTR;
        return S_OK;
    }
    // Targets that are not numbers, such as VT_NULL, are refused by StoreNumber's default case.
    return StoreNumber(ReadNumber(src), vt, out);
}

}  // namespace

// Coerces in three steps: take a copy, convert it into a second local, then hand that over. `dest`
// must be initialised, since its old value is freed at the end, and it keeps that value if an
// earlier step fails.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, WORD flags, VARTYPE vt) {
    if (!dest || !src) return E_INVALIDARG;
    // A reference cannot be a target, as there would be no caller's value for it to point at.
    if (vt & VT_BYREF) return DISP_E_BADVARTYPE;
    // Work on a dereferenced copy so that `dest` may be `src`.
    Variant value;
    VL_RETURN_IF_FAILED(VariantCopyInd(&value, src));
    Variant result;
    VL_RETURN_IF_FAILED(Convert(value, flags, vt, result));
    // Frees the old content of `dest` just now, which is what makes in-place conversion work: the
    // text "42" has already been read when it is released.
    return result.Detach(dest);
}

// The locale is ignored, so numbers and dates take the same text form for any `LCID`.
HRESULT VariantChangeTypeEx(VARIANT* dest, const VARIANT* src, LCID, WORD flags, VARTYPE vt) {
    return VariantChangeType(dest, src, flags, vt);
}
