/*
 * Turns a VARIANT's array into words and keeps them with the joined text and each word's offset.
 * SetWords rebuilds all three members together, so Span can test a number against words_ alone
 * before it indexes starts_.
 */
#include "aids/ReaderWin/ReaderText.h"

#include "platform/com/safearray.h"
#include "platform/vb/error.h"

namespace vl::readerwin {

void ReaderText::SetWords(std::vector<std::u16string> words) {
    words_ = std::move(words);
    starts_.clear();
    fullText_.clear();
    for (const std::u16string& word : words_) {
        fullText_ += u' ';
        // Taken after the blank and before the word: "a", "", "b" give starts 1, 3 and 4, so an
        // empty word has its place too.
        starts_.push_back(static_cast<int>(fullText_.size()));
        fullText_ += word;
    }
}

std::optional<WordSpan> ReaderText::Span(long n) const {
    if (n < 0 || n >= static_cast<long>(words_.size())) return std::nullopt;
    return WordSpan{starts_[n], static_cast<int>(words_[n].size())};
}

std::optional<std::u16string> ReaderText::Word(long n) const {
    if (n < 0 || n >= static_cast<long>(words_.size())) return std::nullopt;
    return words_[n];
}

namespace {

// The array a value holds, looking through one level of reference (and a Variant by reference).
SAFEARRAY* ArrayOf(const VARIANT& value) {
    const VARIANT* v = &value;
    if (v->vt == (VT_BYREF | VT_VARIANT) && v->pvarVal) v = v->pvarVal;
    if ((v->vt & VT_ARRAY) == 0) return nullptr;
    // By reference, the field points to the owner's array pointer; the array still belongs to the
    // value.
    if (v->vt & VT_BYREF) return v->pparray ? *v->pparray : nullptr;
    return v->parray;
}

std::u16string TextOf(const com::Variant& element) {
    HRESULT hr = S_OK;
    // As the language's CStr: Booleans as "True"/"False"; an object is not asked for a value.
    const com::Variant text = element.As(VT_BSTR, &hr, VARIANT_ALPHABOOL | VARIANT_NOVALUEPROP);
    if (FAILED(hr) || text.vt != VT_BSTR) return {};
    return std::u16string(com::View(text.bstrVal));
}

}  // namespace

std::vector<std::u16string> WordsOf(const VARIANT& value) {
    SAFEARRAY* array = ArrayOf(value);
    if (!array || SafeArrayGetDim(array) != 1) vb::Raise(vb::kTypeMismatch);
    LONG lower = 0, upper = -1;
    if (FAILED(SafeArrayGetLBound(array, 1, &lower)) ||
        FAILED(SafeArrayGetUBound(array, 1, &upper)))
        vb::Raise(vb::kTypeMismatch);
    // Bounds 1 to 3 raise here; the empty array 0 to -1 passes and gives no words.
    if (lower > 0 && upper >= lower) vb::Raise(vb::kSubscriptOutOfRange);
    const com::SafeArray view = com::SafeArray::CopyOf(array);
    std::vector<std::u16string> words;
    // Elements below 0 are passed over: bounds -1 to 1 give two words.
    for (LONG i = 0; i <= upper; ++i) {
        com::Variant element;
        // An unreadable element still takes a slot, so later words keep their numbers.
        words.push_back(SUCCEEDED(view.Get(i, element)) ? TextOf(element) : std::u16string());
    }
    return words;
}

}  // namespace vl::readerwin
