// SAFEARRAY: Automation's arrays (any number of dimensions, each with its own lower bound), and
// the owner `SafeArray`. Elements are held as the platform holds them: the first dimension
// varies fastest; index vectors name the dimensions in creation order; the descriptor keeps its
// bounds in reverse (rgsabound[0] is the last dimension).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/variant.h"

struct SAFEARRAYBOUND {
    ULONG cElements;
    LONG lLbound;
};

struct SAFEARRAY {
    USHORT cDims;
    USHORT fFeatures;
    ULONG cbElements;
    ULONG cLocks;
    void* pvData;
    SAFEARRAYBOUND rgsabound[1];  // cDims entries
};

constexpr USHORT FADF_AUTO = 0x0001;
constexpr USHORT FADF_STATIC = 0x0002;
constexpr USHORT FADF_EMBEDDED = 0x0004;
constexpr USHORT FADF_FIXEDSIZE = 0x0010;
constexpr USHORT FADF_HAVEVARTYPE = 0x0080;
constexpr USHORT FADF_BSTR = 0x0100;
constexpr USHORT FADF_UNKNOWN = 0x0200;
constexpr USHORT FADF_DISPATCH = 0x0400;
constexpr USHORT FADF_VARIANT = 0x0800;

// Element kinds: the integer kinds, R4, R8, DATE, BOOL, ERROR, BSTR, DISPATCH, UNKNOWN, VARIANT.
// Null (with nothing allocated) for another kind or no dimensions.
SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT dims, const SAFEARRAYBOUND* bounds);
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements);
HRESULT SafeArrayDestroy(SAFEARRAY* array);  // DISP_E_ARRAYISLOCKED while locked
HRESULT SafeArrayCopy(SAFEARRAY* array, SAFEARRAY** out);
UINT SafeArrayGetDim(SAFEARRAY* array);
UINT SafeArrayGetElemsize(SAFEARRAY* array);
HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* vt);
// Dimensions count from 1; DISP_E_BADINDEX for one that does not exist.
HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dim, LONG* bound);
HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dim, LONG* bound);
// One index per dimension. Get copies the element out to `value` (BSTRs and VARIANTs copied,
// interfaces AddRef'ed); Put copies in and frees what it replaces: `value` is the BSTR or
// interface pointer itself for those kinds, a pointer to the value for the others.
// DISP_E_BADINDEX outside the bounds.
HRESULT SafeArrayGetElement(SAFEARRAY* array, const LONG* indices, void* value);
HRESULT SafeArrayPutElement(SAFEARRAY* array, const LONG* indices, const void* value);
HRESULT SafeArrayPtrOfIndex(SAFEARRAY* array, const LONG* indices, void** element);
HRESULT SafeArrayLock(SAFEARRAY* array);
HRESULT SafeArrayUnlock(SAFEARRAY* array);  // E_UNEXPECTED when not locked
HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data);
HRESULT SafeArrayUnaccessData(SAFEARRAY* array);
// Changes the count and lower bound of the last dimension, keeping the elements that remain.
HRESULT SafeArrayRedim(SAFEARRAY* array, const SAFEARRAYBOUND* lastBound);

namespace vl::com {

// Owns one SAFEARRAY (or none).
class SafeArray {
public:
    SafeArray() = default;
    SafeArray(const SafeArray& other);
    SafeArray(SafeArray&& other) noexcept : a_(std::exchange(other.a_, nullptr)) {}
    ~SafeArray() { reset(); }
    SafeArray& operator=(SafeArray other) noexcept {
        std::swap(a_, other.a_);
        return *this;
    }

    // One dimension of `count` elements from `lowerBound` (0 for the word arrays of the system).
    static SafeArray Vector(VARTYPE vt, ULONG count, LONG lowerBound = 0);
    static SafeArray Create(VARTYPE vt, const std::vector<SAFEARRAYBOUND>& bounds);
    static SafeArray Adopt(SAFEARRAY* array);
    static SafeArray CopyOf(SAFEARRAY* array);                             // null stays null
    static SafeArray OfStrings(const std::vector<std::u16string>& texts);  // VT_BSTR from 0

    SAFEARRAY* get() const { return a_; }
    SAFEARRAY** put() {
        reset();
        return &a_;
    }
    [[nodiscard]] SAFEARRAY* Detach() { return std::exchange(a_, nullptr); }
    void reset();
    explicit operator bool() const { return a_ != nullptr; }

    VARTYPE ElementType() const;  // VT_EMPTY when there is no array
    UINT Dimensions() const { return a_ ? SafeArrayGetDim(a_) : 0; }
    LONG LowerBound(UINT dim = 1) const;
    LONG UpperBound(UINT dim = 1) const;
    ULONG Count(UINT dim = 1) const;  // elements along that dimension

    // Elements of a one-dimensional array as VARIANTs (coercion is the caller's).
    HRESULT Get(LONG index, Variant& out) const;
    HRESULT Put(LONG index, const VARIANT& value);
    HRESULT Get(const std::vector<LONG>& indices, Variant& out) const;
    HRESULT Put(const std::vector<LONG>& indices, const VARIANT& value);

    // Every element of a one-dimensional array coerced to text; nullopt if one does not coerce.
    std::optional<std::vector<std::u16string>> ToStrings() const;

private:
    SAFEARRAY* a_ = nullptr;
};

}  // namespace vl::com
