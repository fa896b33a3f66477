/*
 * Implements the SAFEARRAY functions and the SafeArray class that wraps them. Arrays come from
 * Allocate, which puts the element kind in front of the descriptor; BlockOf finds it there, so a
 * descriptor built elsewhere must not be passed in. Element access runs through Offset, and the
 * kinds functions copy and free values by kind. While cLocks is not zero, destroying,
 * redimensioning and putting elements are refused, which keeps pointers from SafeArrayAccessData
 * usable until the matching unaccess.
 */
#include "platform/com/safearray.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/base/try.h"
#include "platform/com/value_kinds.h"

namespace {

using namespace vl::com;

// The descriptor is allocated with the element kind in front of it, as the platform keeps it.
struct Block {
    // The exact kind is stored here alone: fFeatures tells only strings, interfaces and variants
    // apart from the rest.
    VARTYPE vt;
    SAFEARRAY array;  // followed by cDims - 1 more bounds
};

Block* BlockOf(SAFEARRAY* a) {
    return reinterpret_cast<Block*>(reinterpret_cast<char*>(a) - offsetof(Block, array));
}

// Kinds with a flag of their own are the ones whose elements FreeElements must release; keep the
// two lists in step.
USHORT FeaturesOf(VARTYPE vt) {
    switch (vt) {
        case VT_BSTR:
            return FADF_BSTR | FADF_HAVEVARTYPE;
        case VT_UNKNOWN:
            return FADF_UNKNOWN | FADF_HAVEVARTYPE;
        case VT_DISPATCH:
            return FADF_DISPATCH | FADF_HAVEVARTYPE;
        case VT_VARIANT:
            return FADF_VARIANT | FADF_HAVEVARTYPE;
        default:
            return FADF_HAVEVARTYPE;
    }
}

// Bounds of dimension `dim` (1 = first in creation order).
SAFEARRAYBOUND& Bound(SAFEARRAY* a, UINT dim) {
    // Bounds are stored last dimension first. With three dimensions, dim 1 is rgsabound[2] and dim
    // 3 is rgsabound[0]. The caller must keep dim within 1 to cDims.
    return a->rgsabound[a->cDims - dim];
}

bool IsPointerKind(VARTYPE vt) {
    return vt == VT_BSTR || vt == VT_DISPATCH || vt == VT_UNKNOWN;
}

// One empty dimension makes the product 0, so loops over the elements never touch a null pvData.
std::size_t ElementCount(SAFEARRAY* a) {
    std::size_t n = 1;
    for (UINT i = 0; i < a->cDims; ++i)
        n *= a->rgsabound[i].cElements;
    return n;
}

// Answers null for no dimensions, null bounds, a kind without a size, too many elements or lack of
// memory; callers cannot tell these apart.
SAFEARRAY* Allocate(VARTYPE vt, UINT dims, const SAFEARRAYBOUND* bounds) {
    const UINT size = kinds::Size(vt);
    if (dims == 0 || !bounds || size == 0) return nullptr;
    std::size_t count = 1;
    for (UINT i = 0; i < dims; ++i) {
        // Dividing the limit avoids an overflow in the product. With count at 2^30 and a next
        // bound of 2^11, the quotient 2^29 is smaller, so the array is refused. An empty dimension
        // skips the division by zero.
        if (bounds[i].cElements && count > (std::size_t(1) << 40) / bounds[i].cElements)
            return nullptr;
        count *= bounds[i].cElements;
    }
    // Block already contains one bound, so three dimensions need room for two more.
    const std::size_t blockSize = sizeof(Block) + (dims - 1) * sizeof(SAFEARRAYBOUND);
    auto* block = static_cast<Block*>(std::calloc(1, blockSize));
    if (!block) return nullptr;
    block->vt = vt;
    SAFEARRAY* a = &block->array;
    a->cDims = static_cast<USHORT>(dims);
    a->fFeatures = FeaturesOf(vt);
    a->cbElements = size;
    // Reverses the caller's order into the layout Bound expects: bounds {2, 3} are stored as 3, 2.
    for (UINT i = 0; i < dims; ++i)
        a->rgsabound[dims - 1 - i] = bounds[i];
    // An array without elements is valid and keeps the null pvData that calloc left.
    if (count) {
        a->pvData = std::calloc(count, size);  // zeroed: null BSTRs and pointers, VT_EMPTY variants
        if (!a->pvData) {
            std::free(block);
            return nullptr;
        }
    }
    return a;
}

// Releases what the elements own but leaves their bytes in place, so the buffer must be freed
// right afterwards, as SafeArrayDestroy does.
void FreeElements(SAFEARRAY* a) {
    const VARTYPE vt = BlockOf(a)->vt;
    if (vt != VT_BSTR && vt != VT_DISPATCH && vt != VT_UNKNOWN && vt != VT_VARIANT) return;
    auto* p = static_cast<char*>(a->pvData);
    for (std::size_t i = 0, n = ElementCount(a); i < n; ++i)
        kinds::FreeValue(vt, p + i * a->cbElements);
}

// The first index varies fastest. In a 2 by 3 array of 4-byte elements with lower bounds 0,
// indices (1, 2) give position 1 + 2 * 2 = 5 and offset 20. The array behind indices must hold
// cDims entries.
HRESULT Offset(SAFEARRAY* a, const LONG* indices, std::size_t& offset) {
    if (!a || !indices) return E_INVALIDARG;
    std::size_t position = 0, stride = 1;
    for (UINT dim = 1; dim <= a->cDims; ++dim) {
        const SAFEARRAYBOUND& b = Bound(a, dim);
        // Widened first, because a large index minus a negative lower bound does not fit a LONG.
        const long long i = static_cast<long long>(indices[dim - 1]) - b.lLbound;
        if (i < 0 || i >= static_cast<long long>(b.cElements)) return DISP_E_BADINDEX;
        position += static_cast<std::size_t>(i) * stride;
        stride *= b.cElements;
    }
    offset = position * a->cbElements;
    return S_OK;
}

}  // namespace

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT dims, const SAFEARRAYBOUND* bounds) {
    return Allocate(vt, dims, bounds);
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements) {
    const SAFEARRAYBOUND bound{elements, lowerBound};
    return Allocate(vt, 1, &bound);
}

HRESULT SafeArrayDestroy(SAFEARRAY* a) {
    if (!a) return S_OK;
    if (a->cLocks) return DISP_E_ARRAYISLOCKED;
    // The order matters: the elements are reached through pvData, and both pvData and the kind are
    // read from the block, which therefore goes last.
    FreeElements(a);
    std::free(a->pvData);
    std::free(BlockOf(a));
    return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* a, SAFEARRAY** out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    // A null source is copied as null and counts as success.
    if (!a) return S_OK;
    const VARTYPE vt = BlockOf(a)->vt;
    // Allocate reverses the bounds again, so they are handed over in creation order; passing
    // rgsabound directly would swap the dimensions.
    std::vector<SAFEARRAYBOUND> bounds(a->cDims);
    for (UINT dim = 1; dim <= a->cDims; ++dim)
        bounds[dim - 1] = Bound(a, dim);
    SAFEARRAY* copy = Allocate(vt, a->cDims, bounds.data());
    if (!copy) return E_OUTOFMEMORY;
    const auto* from = static_cast<const char*>(a->pvData);
    auto* to = static_cast<char*>(copy->pvData);
    for (std::size_t i = 0, n = ElementCount(a); i < n; ++i) {
        if (const HRESULT hr =
                kinds::CopyValue(vt, from + i * a->cbElements, to + i * a->cbElements);
            FAILED(hr)) {
            // Elements not reached yet are still zero from Allocate, so the partial copy can be
            // destroyed like a finished one.
            SafeArrayDestroy(copy);
            return hr;
        }
    }
    *out = copy;
    return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* a) {
    return a ? a->cDims : 0;
}

UINT SafeArrayGetElemsize(SAFEARRAY* a) {
    return a ? a->cbElements : 0;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* a, VARTYPE* vt) {
    if (!a || !vt) return E_INVALIDARG;
    *vt = BlockOf(a)->vt;
    return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* a, UINT dim, LONG* bound) {
    if (!a || !bound) return E_INVALIDARG;
    if (dim < 1 || dim > a->cDims) return DISP_E_BADINDEX;
    *bound = Bound(a, dim).lLbound;
    return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* a, UINT dim, LONG* bound) {
    if (!a || !bound) return E_INVALIDARG;
    if (dim < 1 || dim > a->cDims) return DISP_E_BADINDEX;
    // An empty dimension ends one below its start: lower bound 0 with no elements gives -1, so a
    // loop from lower to upper bound does not run.
    const SAFEARRAYBOUND& b = Bound(a, dim);
    *bound = static_cast<LONG>(static_cast<long long>(b.lLbound) + b.cElements - 1);
    return S_OK;
}

// The pointer leads into the array's own buffer and takes no lock, so it is valid only until the
// array is redimensioned or destroyed.
HRESULT SafeArrayPtrOfIndex(SAFEARRAY* a, const LONG* indices, void** element) {
    if (!element) return E_INVALIDARG;
    std::size_t offset = 0;
    VL_RETURN_IF_FAILED(Offset(a, indices, offset));
    *element = static_cast<char*>(a->pvData) + offset;
    return S_OK;
}

// The value is an address to write through for every kind, BSTR included, unlike in
// SafeArrayPutElement, where a BSTR or interface is passed as itself.
HRESULT SafeArrayGetElement(SAFEARRAY* a, const LONG* indices, void* value) {
    if (!value) return E_INVALIDARG;
    void* element = nullptr;
    VL_RETURN_IF_FAILED(SafeArrayPtrOfIndex(a, indices, &element));
    return kinds::CopyValue(BlockOf(a)->vt, element, value);
}

HRESULT SafeArrayPutElement(SAFEARRAY* a, const LONG* indices, const void* value) {
    if (!value) return E_INVALIDARG;
    void* element = nullptr;
    VL_RETURN_IF_FAILED(SafeArrayPtrOfIndex(a, indices, &element));
    if (a->cLocks) return DISP_E_ARRAYISLOCKED;
    const VARTYPE vt = BlockOf(a)->vt;
    // A BSTR or an interface comes as itself, any other kind through a pointer to its value.
    const void* source = IsPointerKind(vt) ? static_cast<const void*>(&value) : value;
    // Copy first, then free what is replaced: the new value may be the old one.
    alignas(VARIANT) char copy[sizeof(VARIANT)];
    // The temporary has the size and alignment of a VARIANT, so a variant element fits too. If
    // copying fails, the old element is still in place.
    VL_RETURN_IF_FAILED(kinds::CopyValue(vt, source, copy));
    kinds::FreeValue(vt, element);
    // The bytes move into the element together with whatever they own, so the temporary must not
    // be freed as well.
    std::memcpy(element, copy, a->cbElements);
    return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY* a) {
    if (!a) return E_INVALIDARG;
    ++a->cLocks;
    return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* a) {
    if (!a) return E_INVALIDARG;
    // Refusing an unlock without a lock keeps the count from wrapping around to a huge value that
    // would block the array for good.
    if (a->cLocks == 0) return E_UNEXPECTED;
    --a->cLocks;
    return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* a, void** data) {
    if (!a || !data) return E_INVALIDARG;
    // The lock is taken even when the array is empty and the pointer is null, so
    // SafeArrayUnaccessData is due in that case too.
    SafeArrayLock(a);
    *data = a->pvData;
    return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* a) {
    return SafeArrayUnlock(a);
}

// Changes the last dimension only. It is stored at index 0 and varies slowest, so elements that
// stay keep their byte offsets and nothing has to be rearranged.
HRESULT SafeArrayRedim(SAFEARRAY* a, const SAFEARRAYBOUND* lastBound) {
    if (!a || !lastBound) return E_INVALIDARG;
    if (a->cLocks) return DISP_E_ARRAYISLOCKED;
    SAFEARRAYBOUND& last = a->rgsabound[0];
    const std::size_t slice =
        ElementCount(a) / (last.cElements ? last.cElements : 1) * a->cbElements;
    const std::size_t oldCount = last.cElements, newCount = lastBound->cElements;
    const VARTYPE vt = BlockOf(a)->vt;
    auto* data = static_cast<char*>(a->pvData);
    if (slice == 0) {  // another dimension is empty: nothing is held either way
        last = *lastBound;
        return S_OK;
    }
    // Slices that are cut off are released first, since realloc drops their bytes without freeing
    // what they own. Going from 3 to 1 in a 2 by 3 array frees slices 1 and 2, two elements each.
    for (std::size_t i = newCount; i < oldCount; ++i)
        for (std::size_t off = 0; off < slice; off += a->cbElements)
            kinds::FreeValue(vt, data + i * slice + off);
    // A new count of 0 is freed explicitly, because what realloc does with size 0 differs between
    // implementations.
    void* grown = newCount ? std::realloc(data, newCount * slice) : (std::free(data), nullptr);
    if (newCount && !grown) return E_OUTOFMEMORY;
    // realloc leaves added memory unset. FreeElements would later take those bytes for strings or
    // interfaces, so they must be zero.
    if (newCount > oldCount)
        std::memset(static_cast<char*>(grown) + oldCount * slice, 0, (newCount - oldCount) * slice);
    a->pvData = grown;
    last = *lastBound;
    return S_OK;
}

namespace vl::com {

// SafeArrayCopy sets its output to null before anything can fail, so a failed copy leaves this
// object empty.
SafeArray::SafeArray(const SafeArray& other) {
    SafeArrayCopy(other.a_, &a_);
}

void SafeArray::reset() {
    if (a_) {
        SafeArrayDestroy(a_);
        a_ = nullptr;
    }
}

// Count comes before the lower bound here, the reverse of SafeArrayCreateVector. When the creation
// fails, the result wraps null.
SafeArray SafeArray::Vector(VARTYPE vt, ULONG count, LONG lowerBound) {
    return Adopt(SafeArrayCreateVector(vt, lowerBound, count));
}

SafeArray SafeArray::Create(VARTYPE vt, const std::vector<SAFEARRAYBOUND>& bounds) {
    return Adopt(SafeArrayCreate(vt, UINT(bounds.size()), bounds.data()));
}

// Takes over the pointer without copying, so the caller must not destroy it as well; CopyOf leaves
// the caller's array alone.
SafeArray SafeArray::Adopt(SAFEARRAY* array) {
    SafeArray a;
    a.a_ = array;
    return a;
}

SafeArray SafeArray::CopyOf(SAFEARRAY* array) {
    SafeArray a;
    SafeArrayCopy(array, &a.a_);
    return a;
}

SafeArray SafeArray::OfStrings(const std::vector<std::u16string>& texts) {
    // An empty list still gives an array, one with no elements, and not a null one.
    SafeArray a = Vector(VT_BSTR, ULONG(texts.size()));
    for (std::size_t i = 0; i < texts.size(); ++i)
        a.Put(LONG(i), Variant(texts[i]));
    return a;
}

VARTYPE SafeArray::ElementType() const {
    VARTYPE vt = VT_EMPTY;
    if (a_) SafeArrayGetVartype(a_, &vt);
    return vt;
}

LONG SafeArray::LowerBound(UINT dim) const {
    LONG b = 0;
    if (a_) SafeArrayGetLBound(a_, dim, &b);
    return b;
}

LONG SafeArray::UpperBound(UINT dim) const {
    // The defaults 0 and -1 make a missing array or a bad dimension look like an empty range to a
    // loop over the bounds.
    LONG b = -1;
    if (a_) SafeArrayGetUBound(a_, dim, &b);
    return b;
}

ULONG SafeArray::Count(UINT dim) const {
    if (!a_ || dim < 1 || dim > a_->cDims) return 0;
    return Bound(a_, dim).cElements;
}

HRESULT SafeArray::Get(LONG index, Variant& out) const {
    return Get(std::vector<LONG>{index}, out);
}

HRESULT SafeArray::Put(LONG index, const VARIANT& value) {
    return Put(std::vector<LONG>{index}, value);
}

HRESULT SafeArray::Get(const std::vector<LONG>& indices, Variant& out) const {
    if (!a_) return E_INVALIDARG;
    // Offset reads cDims indices from a bare pointer, so a shorter vector would be read past its
    // end.
    if (indices.size() != a_->cDims) return DISP_E_BADINDEX;
    const VARTYPE vt = ElementType();
    void* element = nullptr;
    VL_RETURN_IF_FAILED(SafeArrayPtrOfIndex(a_, indices.data(), &element));
    // Cleared only after the index was accepted, so a bad index leaves the caller's value
    // untouched.
    out.Clear();
    // A variant element already carries its own type and is copied whole; the steps below would
    // wrap it in a second one.
    if (vt == VT_VARIANT) return VariantCopy(&out, static_cast<VARIANT*>(element));
    Variant v;
    VL_RETURN_IF_FAILED(kinds::CopyValue(vt, element, &v.llVal));
    // The type is set only after the copy succeeded. On failure v is still empty, and its cleanup
    // does not try to release a half-made value.
    v.vt = vt;
    out = std::move(v);
    return S_OK;
}

HRESULT SafeArray::Put(const std::vector<LONG>& indices, const VARIANT& value) {
    if (!a_) return E_INVALIDARG;
    if (indices.size() != a_->cDims) return DISP_E_BADINDEX;
    const VARTYPE vt = ElementType();
    if (vt == VT_VARIANT) return SafeArrayPutElement(a_, indices.data(), &value);
    Variant coerced;
    VL_RETURN_IF_FAILED(VariantChangeType(&coerced, &value, 0, vt));
    // Matches what SafeArrayPutElement expects: pointer kinds as the pointer itself, read through
    // byref, which shares its storage, and others as the address of the value. The array stores
    // its own copy, so coerced keeps and releases its value.
    return SafeArrayPutElement(a_, indices.data(),
                               IsPointerKind(vt) ? coerced.byref : &coerced.llVal);
}

std::optional<std::vector<std::u16string>> SafeArray::ToStrings() const {
    if (!a_ || Dimensions() != 1) return std::nullopt;
    std::vector<std::u16string> texts;
    // An empty array skips the loop and gives an empty list; nullopt is kept for no array, several
    // dimensions or an element that has no string form.
    for (LONG i = LowerBound(), last = UpperBound(); i <= last; ++i) {
        Variant v;
        if (FAILED(Get(i, v))) return std::nullopt;
        HRESULT hr;
        const Variant text = v.As(VT_BSTR, &hr);
        if (FAILED(hr)) return std::nullopt;
        texts.emplace_back(View(text.bstrVal));
    }
    return texts;
}

}  // namespace vl::com
