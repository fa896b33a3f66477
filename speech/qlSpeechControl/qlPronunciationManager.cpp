/*
 * Turns the words of a speech request into new word objects that hold the text to speak.
 * Pronunciations reads the texts, asks the loaded lists in load order, puts the blanks back round
 * each replacement and builds the result with the cached class object of qlWord. lists_ finds a
 * list by path and loadOrder_ gives the order of the paths. Both maps must hold the same paths,
 * because the loops over loadOrder_ fetch the list with at(), which throws for a missing path.
 */
#include "speech/qlSpeechControl/qlPronunciationManager.h"

#include <vector>

#include "platform/base/text.h"
#include "platform/base/try.h"
#include "platform/com/class_factory.h"
#include "platform/com/creation.h"
#include "speech/qlSpeechControl/WordArrays.h"
#include "speech/qlSpeechControl/qlPronunciations.h"

namespace vl::speech {
namespace {

// The pronunciation in place of the word, with the blanks that framed the word: words arrive
// with the blank that separates them from the next one, and the engines speak them back to back.
std::u16string KeepFramingBlanks(std::u16string_view word, std::u16string_view pronunciation) {
    // For " cat  " first is 1, the last letter is at 3 and trailing is 6 - 1 - 3 = 2, so the
    // pronunciation "kat" comes back as " kat  ".
    const auto first = word.find_first_not_of(u' ');
    // An empty or all-blank word has no first letter; npos would otherwise be used as a count of
    // blanks, and building that string would throw.
    if (first == std::u16string_view::npos) return std::u16string(pronunciation);
    const auto trailing = word.size() - 1 - word.find_last_not_of(u' ');
    std::u16string text(first, u' ');
    text.append(pronunciation);
    text.append(trailing, u' ');
    return text;
}

// Keeps order and count, so that index i means the same word throughout Pronunciations. One object
// that is not an IqlWord fails the whole request.
HRESULT TextsOfWords(const VARIANT& words, std::vector<std::u16string>& texts) {
    std::vector<com::ComPtr<IDispatch>> objects;
    VL_RETURN_IF_FAILED(ReadObjects(words, objects));
    texts.clear();
    texts.reserve(objects.size());
    for (const auto& object : objects) {
        com::ComPtr<IqlWord> word;
        VL_RETURN_IF_FAILED(object.As(word));
        com::Bstr text;
        VL_RETURN_IF_FAILED(word->get_Word(text.put()));
        texts.push_back(text.str());
    }
    return S_OK;
}

// New qlWord objects, created by their class's class object.
HRESULT NewWords(IClassFactory& factory, const std::vector<std::u16string>& texts, VARIANT* out) {
    std::vector<com::ComPtr<IDispatch>> objects;
    objects.reserve(texts.size());
    for (const auto& text : texts) {
        com::ComPtr<IqlWord> word;
        VL_RETURN_IF_FAILED(factory.CreateInstance(nullptr, IID_IqlWord, word.put_void()));
        const com::Bstr value(text);
        VL_RETURN_IF_FAILED(word->put_Word(value.get()));
        objects.push_back(word.As<IDispatch>());
    }
    // The output is written only here, once every word exists; a failure above leaves it
    // untouched.
    return ObjectArray(objects).Detach(out);
}

}  // namespace

HRESULT qlPronunciationManager::AddPronunciationFile(BSTR bstrFile, IqlPronunciations** list) {
    if (list) *list = nullptr;
    const std::u16string path(com::View(bstrFile));
    if (lists_.contains(path)) return E_FAIL;
    com::ComPtr<qlPronunciations> created;
    VL_RETURN_IF_FAILED(com::CreateObject(created));
    VL_RETURN_IF_FAILED(created->OpenPronunciationFile(path));
    VL_RETURN_IF_FAILED(created->put_ValidPronunciationChars(validChars_.get()));
    // Entered in both maps only after every step succeeded, so a file that fails to open leaves no
    // trace. Numbers are not reused: with files 0 and 1 loaded, removing 0 and adding it again
    // gives it number 2, and it is then asked last.
    loadOrder_[nextLoadNumber_++] = path;
    lists_[path] = created;
    return list ? created.As<IqlPronunciations>().CopyTo(list) : S_OK;
}

HRESULT qlPronunciationManager::RemovePronunciationFile(BSTR bstrFile) {
    const std::u16string path(com::View(bstrFile));
    if (!lists_.erase(path)) return E_FAIL;
    // loadOrder_ is keyed by number, so the path is searched for among the values. An entry left
    // behind would make lists_.at(path) throw at the next request.
    std::erase_if(loadOrder_, [&](const auto& entry) { return entry.second == path; });
    return S_OK;
}

HRESULT qlPronunciationManager::PronunciationsForFile(BSTR bstrFile, IqlPronunciations** list) {
    if (!list) return E_POINTER;
    *list = nullptr;
    const auto it = lists_.find(std::u16string(com::View(bstrFile)));
    if (it == lists_.end()) return E_FAIL;
    return it->second.As<IqlPronunciations>().CopyTo(list);
}

HRESULT qlPronunciationManager::Pronunciations(VARIANT pvarWords, VARIANT* pvarProns) {
    if (!pvarProns) return E_POINTER;
    std::vector<std::u16string> texts;
    VL_RETURN_IF_FAILED(TextsOfWords(pvarWords, texts));
    // Starts as a copy of the input, so a word that no list changes is spoken as it came.
    std::vector<std::u16string> replacements = texts;
    std::vector<bool> taken(texts.size(), false);
    // The lists work on ANSI text; converting once here serves all of them.
    std::vector<std::string> words;
    words.reserve(texts.size());
    for (const auto& t : texts)
        words.push_back(text::ToAnsi(t));

    for (const auto& [number, path] : loadOrder_) {
        qlPronunciations& list = *lists_.at(path);
        std::vector<std::string> results;
        if (!list.LookUp(words, results)) continue;
        for (std::size_t i = 0; i < texts.size() && i < results.size(); ++i) {
            // An earlier list has settled this word. If the first list turns "Dr " into "Doctor ",
            // whatever a later list gives for it is ignored.
            if (taken[i]) continue;
            // As the list's interface would pass it: through the text of the arrays.
            const std::u16string result = text::FromAnsi(results[i]);
            // A result that equals the word does not mark it as taken, so a later list may still
            // replace it.
            if (list.SameWord(words[i], text::ToAnsi(result))) continue;  // just the word
            replacements[i] = KeepFramingBlanks(texts[i], result);
            taken[i] = true;
        }
    }
    com::ComPtr<IClassFactory> factory;
    VL_RETURN_IF_FAILED(WordClass(factory));
    VL_RETURN_IF_FAILED(NewWords(*factory, replacements, pvarProns));
    return S_FALSE;
}

HRESULT qlPronunciationManager::WordClass(com::ComPtr<IClassFactory>& factory) {
    // Taken before the look-up, so that a change made while it runs is seen at the next call.
    auto stamp = win::registry::CurrentChangeStamp();
    if (!wordClass_ || stamp != wordClassStamp_) {
        // Dropped before the look-up: if that fails, the pointer stays null and the next call
        // tries again, whatever the stamp says.
        wordClass_ = nullptr;
        VL_RETURN_IF_FAILED(CoGetClassObject(CLSID_qlWord, CLSCTX_ALL, nullptr, IID_IClassFactory,
                                             wordClass_.put_void()));
        wordClassStamp_ = std::move(stamp);
    }
    factory = wordClass_;
    return S_OK;
}

HRESULT qlPronunciationManager::put_ValidPronunciationChars(BSTR chars) {
    validChars_ = com::Bstr::CopyOf(chars);
    return S_OK;
}

HRESULT qlPronunciationManager::ReloadAllPronunciationsFromFiles() {
    HRESULT result = S_OK;
    for (const auto& [path, list] : lists_) {
        const auto reloadable = list.As<IqlPronunciationsPrivate>();
        // A missing interface ends the loop at once, whereas a failed reload is only remembered.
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
        VL_RETURN_IF_FAILED(list->get_ActiveSection(section.put()));
        // Joined without a separator. A list on its general section adds nothing: "[Details]"
        // followed by "[SiteA]" gives "[SiteA]".
        joined += section.view();
    }
    return com::Bstr(joined).CopyTo(siteId);
}

}  // namespace vl::speech
