#include "speech/qlSpeechControl/qlPronunciationManager.h"

#include <vector>

#include "platform/com/class_factory.h"
#include "platform/com/creation.h"
#include "speech/qlSpeechControl/WordArrays.h"
#include "speech/qlSpeechControl/qlPronunciations.h"

namespace vl::speech {
namespace {

// The pronunciation in place of the word, with the blanks that framed the word: words arrive
// with the blank that separates them from the next one, and the engines speak them back to back.
std::u16string KeepFramingBlanks(std::u16string_view word, std::u16string_view pronunciation) {
    const auto first = word.find_first_not_of(u' ');
    if (first == std::u16string_view::npos) return std::u16string(pronunciation);
    const auto trailing = word.size() - 1 - word.find_last_not_of(u' ');
    std::u16string text(first, u' ');
    text.append(pronunciation);
    text.append(trailing, u' ');
    return text;
}

HRESULT TextsOfWords(const VARIANT& words, std::vector<std::u16string>& texts) {
    std::vector<com::ComPtr<IDispatch>> objects;
    if (const HRESULT hr = ReadObjects(words, objects); FAILED(hr)) return hr;
    texts.clear();
    texts.reserve(objects.size());
    for (const auto& object : objects) {
        com::ComPtr<IqlWord> word;
        if (const HRESULT hr = object.As(word); FAILED(hr)) return hr;
        com::Bstr text;
        if (const HRESULT hr = word->get_Word(text.put()); FAILED(hr)) return hr;
        texts.push_back(text.str());
    }
    return S_OK;
}

// New qlWord objects, created by their class through one class object.
HRESULT NewWords(const std::vector<std::u16string>& texts, VARIANT* out) {
    com::ComPtr<IClassFactory> factory;
    if (const HRESULT hr = CoGetClassObject(CLSID_qlWord, CLSCTX_ALL, nullptr, IID_IClassFactory,
                                            factory.put_void());
        FAILED(hr))
        return hr;
    std::vector<com::ComPtr<IDispatch>> objects;
    objects.reserve(texts.size());
    for (const auto& text : texts) {
        com::ComPtr<IqlWord> word;
        if (const HRESULT hr = factory->CreateInstance(nullptr, IID_IqlWord, word.put_void());
            FAILED(hr))
            return hr;
        const com::Bstr value(text);
        if (const HRESULT hr = word->put_Word(value.get()); FAILED(hr)) return hr;
        objects.push_back(word.As<IDispatch>());
    }
    return ObjectArray(objects).Detach(out);
}

}  // namespace

HRESULT qlPronunciationManager::AddPronunciationFile(BSTR bstrFile, IqlPronunciations** list) {
    if (list) *list = nullptr;
    const std::u16string path(com::View(bstrFile));
    if (lists_.contains(path)) return E_FAIL;
    com::ComPtr<qlPronunciations> created;
    if (const HRESULT hr = com::CreateObject(created); FAILED(hr)) return hr;
    if (const HRESULT hr = created->OpenPronunciationFile(path); FAILED(hr)) return hr;
    if (const HRESULT hr = created->put_ValidPronunciationChars(validChars_.get()); FAILED(hr))
        return hr;
    loadOrder_[nextLoadNumber_++] = path;
    auto& kept = lists_[path] = created.As<IqlPronunciations>();
    return list ? kept.CopyTo(list) : S_OK;
}

HRESULT qlPronunciationManager::RemovePronunciationFile(BSTR bstrFile) {
    const std::u16string path(com::View(bstrFile));
    if (!lists_.erase(path)) return E_FAIL;
    std::erase_if(loadOrder_, [&](const auto& entry) { return entry.second == path; });
    return S_OK;
}

HRESULT qlPronunciationManager::PronunciationsForFile(BSTR bstrFile, IqlPronunciations** list) {
    if (!list) return E_POINTER;
    *list = nullptr;
    const auto it = lists_.find(std::u16string(com::View(bstrFile)));
    if (it == lists_.end()) return E_FAIL;
    return it->second.CopyTo(list);
}

HRESULT qlPronunciationManager::Pronunciations(VARIANT pvarWords, VARIANT* pvarProns) {
    if (!pvarProns) return E_POINTER;
    std::vector<std::u16string> texts;
    if (const HRESULT hr = TextsOfWords(pvarWords, texts); FAILED(hr)) return hr;
    std::vector<std::u16string> replacements = texts;
    std::vector<bool> taken(texts.size(), false);
    const com::Variant request = StringArray(texts);

    for (const auto& [number, path] : loadOrder_) {
        const auto list = lists_.at(path).As<IqlPronunciationsPrivate>();
        if (!list) return E_FAIL;
        com::Variant found;
        const HRESULT hr = list->ContextPronunciations(request, &found);
        if (FAILED(hr)) return hr;
        if (hr != 1) continue;
        std::vector<std::u16string> results;
        if (const HRESULT read = ReadStrings(found, results); FAILED(read)) return read;
        for (std::size_t i = 0; i < texts.size() && i < results.size(); ++i) {
            if (taken[i]) continue;
            const com::Bstr word(texts[i]), result(results[i]);
            if (list->CompareWords(word.get(), result.get()) != 0) continue;  // just the word
            replacements[i] = KeepFramingBlanks(texts[i], results[i]);
            taken[i] = true;
        }
    }
    if (const HRESULT hr = NewWords(replacements, pvarProns); FAILED(hr)) return hr;
    return S_FALSE;
}

HRESULT qlPronunciationManager::put_ValidPronunciationChars(BSTR chars) {
    validChars_ = com::Bstr::CopyOf(chars);
    return S_OK;
}

HRESULT qlPronunciationManager::ReloadAllPronunciationsFromFiles() {
    HRESULT result = S_OK;
    for (const auto& [path, list] : lists_) {
        const auto reloadable = list.As<IqlPronunciationsPrivate>();
        if (!reloadable) return E_FAIL;
        if (const HRESULT hr = reloadable->ReloadPronunciationFile();
            FAILED(hr) && SUCCEEDED(result))
            result = hr;
    }
    return result;
}

HRESULT qlPronunciationManager::get_SiteIdString(BSTR* siteId) {
    if (!siteId) return E_POINTER;
    *siteId = nullptr;
    std::u16string joined;
    for (const auto& [number, path] : loadOrder_) {
        const auto list = lists_.at(path).As<IqlPronunciationsPrivate>();
        if (!list) return E_FAIL;
        com::Bstr section;
        if (const HRESULT hr = list->get_ActiveSection(section.put()); FAILED(hr)) return hr;
        joined += section.view();
    }
    return com::Bstr(joined).CopyTo(siteId);
}

}  // namespace vl::speech
