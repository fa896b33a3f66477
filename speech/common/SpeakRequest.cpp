/*
 * Checks a speak request and copies its words out of the caller's array. The settings record is
 * examined before the words, and the first failure ends the call. A one-dimensional array of BSTR
 * is read in place; other shapes go element by element through a copy.
 */
#include "speech/common/SpeakRequest.h"

#include "platform/com/safearray.h"
#include "platform/com/variant.h"

namespace vl::speech {
namespace {

// The texts of a one-dimensional array of BSTR; false (nothing read) for another kind of array.
bool ReadTexts(SAFEARRAY* array, std::vector<std::u16string>& texts) {
    VARTYPE type = VT_EMPTY;
    // The array's own element type is asked, because the cast to BSTR below depends on it.
    if (FAILED(SafeArrayGetVartype(array, &type)) || type != VT_BSTR) return false;
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(array, &data))) return false;
    const auto* strings = static_cast<const BSTR*>(data);
    const std::size_t count = array->rgsabound[0].cElements;
    texts.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        texts.emplace_back(com::View(strings[i]));
    SafeArrayUnaccessData(array);
    return true;
}

}  // namespace

Result<SpeakRequest, HRESULT> ReadSpeakRequest(const VARIANT& words, IqlSpeechSettings* settings,
                                               const std::function<void()>& stop) {
    if (!settings) return Failure(E_INVALIDARG);
    VARIANT_BOOL saveToMp3 = VARIANT_FALSE;
    if (const HRESULT hr = settings->get_SaveToMp3(&saveToMp3); FAILED(hr)) return Failure(hr);
    if (saveToMp3 != VARIANT_FALSE) {
        stop();
        return Failure(E_FAIL);
    }
    // The tag must match exactly, so a by-reference array or an array of VARIANTs is refused too.
    if (words.vt != (VT_ARRAY | VT_BSTR) || !words.parray) return Failure(E_FAIL);
    VARIANT_BOOL bookmarks = VARIANT_FALSE;
    if (const HRESULT hr = settings->get_BookmarksEnabled(&bookmarks); FAILED(hr))
        return Failure(hr);

    SpeakRequest request;
    request.withBookmarks = bookmarks != VARIANT_FALSE;
    // An array of texts is read where it lies, each text copied once.
    if (SafeArrayGetDim(words.parray) == 1 && ReadTexts(words.parray, request.words))
        return request;
    const com::SafeArray array = com::SafeArray::CopyOf(words.parray);
    const LONG lower = array.LowerBound();
    const LONG count = static_cast<LONG>(array.Count());
    request.words.reserve(std::size_t(count));
    for (LONG i = 0; i < count; ++i) {
        com::Variant word;
        // An element that cannot be fetched or is no text still adds an empty word, so word i
        // stays element lower + i: with a lower bound of 1, element 3 becomes words[2].
        const bool text = SUCCEEDED(array.Get(lower + i, word)) && word.vt == VT_BSTR;
        request.words.emplace_back(text ? com::View(word.bstrVal) : std::u16string_view());
    }
    return request;
}

}  // namespace vl::speech
