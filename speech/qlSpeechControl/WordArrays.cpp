/*
 * Converts between VARIANT arrays and vectors. ReadStrings and ReadObjects check the element type
 * and share ReadElements, which checks the shape and copies the elements under a lock. StringArray
 * and ObjectArray go the other way and give the new array its own strings or references.
 */
#include "speech/qlSpeechControl/WordArrays.h"

#include "platform/base/try.h"
#include "platform/com/safearray.h"

namespace vl::speech {
namespace {

// Reads every element through the array's data, which stays locked meanwhile.
template <typename Element, typename Out>
HRESULT ReadElements(SAFEARRAY* array, std::vector<Out>& out) {
    out.clear();
    if (!array || SafeArrayGetDim(array) != 1) return E_INVALIDARG;
    // These starting values describe an empty array.
    LONG lower = 0, upper = -1;
    SafeArrayGetLBound(array, 1, &lower);
    SafeArrayGetUBound(array, 1, &upper);
    // This comes before the index check, so an empty array is accepted whatever its lower bound,
    // such as bounds 1 to 0.
    if (upper < lower) return S_OK;
    if (lower != 0) return DISP_E_BADINDEX;
    void* data = nullptr;
    VL_RETURN_IF_FAILED(SafeArrayAccessData(array, &data));
    const auto* elements = static_cast<const Element*>(data);
    // The lower bound is 0 here, so an upper bound of 4 means 5 elements.
    out.reserve(static_cast<std::size_t>(upper) + 1);
    for (LONG i = 0; i <= upper; ++i)
        out.emplace_back(elements[i]);
    SafeArrayUnaccessData(array);
    return S_OK;
}

}  // namespace

HRESULT ReadStrings(const VARIANT& array, std::vector<std::u16string>& out) {
    // A wrong type leaves `out` as it was; after this check it is cleared, even when reading
    // fails.
    if (array.vt != (VT_ARRAY | VT_BSTR)) return E_INVALIDARG;
    // These are the array's own BSTRs, not copies, so the array must stay alive until the loop
    // below has copied their text.
    std::vector<BSTR> texts;
    const HRESULT hr = ReadElements<BSTR>(array.parray, texts);
    out.clear();
    for (BSTR text : texts)
        out.emplace_back(com::View(text));
    return hr;
}

HRESULT ReadObjects(const VARIANT& array, std::vector<com::ComPtr<IDispatch>>& out) {
    if (array.vt != (VT_ARRAY | VT_DISPATCH)) return E_FAIL;
    return ReadElements<IDispatch*>(array.parray, out);
}

com::Variant StringArray(const std::vector<std::u16string>& texts) {
    com::SafeArray array = com::SafeArray::Vector(VT_BSTR, static_cast<ULONG>(texts.size()));
    void* data = nullptr;
    if (array && SUCCEEDED(SafeArrayAccessData(array.get(), &data))) {
        auto* elements = static_cast<BSTR*>(data);
        for (std::size_t i = 0; i < texts.size(); ++i)
            elements[i] = com::AllocBstr(texts[i]);
        SafeArrayUnaccessData(array.get());
    }
    return com::Variant(std::move(array));
}

com::Variant ObjectArray(const std::vector<com::ComPtr<IDispatch>>& objects) {
    com::SafeArray array = com::SafeArray::Vector(VT_DISPATCH, static_cast<ULONG>(objects.size()));
    void* data = nullptr;
    if (array && SUCCEEDED(SafeArrayAccessData(array.get(), &data))) {
        auto* elements = static_cast<IDispatch**>(data);
        for (std::size_t i = 0; i < objects.size(); ++i)
            if ((elements[i] = objects[i].get())) elements[i]->AddRef();
        SafeArrayUnaccessData(array.get());
    }
    return com::Variant(std::move(array));
}

}  // namespace vl::speech
