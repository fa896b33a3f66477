/*
 * Keeps one pronunciation file in memory and answers look-ups from there, without reading the file
 * again. The interface speaks BSTR and VARIANT, list_ works in ANSI, and the methods convert
 * between them. OpenPronunciationFile comes first, as it sets the path that later loads and saves
 * use. An edit changes list_, writes the whole file and, if the write fails, puts the former list
 * back, so that memory and file stay in step. LookUp and SameWord both apply the characters in
 * valid_.
 */
#include "speech/qlSpeechControl/qlPronunciations.h"

#include "platform/base/text.h"
#include "platform/base/try.h"
#include "platform/win/files.h"
#include "speech/common/RecordFields.h"
#include "speech/common/qlTextFile.h"
#include "speech/qlSpeechControl/WordArrays.h"
#include "speech/qlSpeechControl/qlPronunciation.h"

namespace vl::speech {
namespace {

// Every line of the file without its line break. A line longer than the read buffer is joined
// from its pieces, so that rewriting the file gives it back whole.
std::vector<std::string> ReadLines(qlTextFile& file) {
    std::vector<std::string> lines;
    std::string line;
    // True while a line has begun but its line break has not been read. The pieces "ab" and "c\n"
    // give the one line "abc".
    bool open = false;
    while (auto piece = file.ReadLine(kLineBufferSize)) {
        line += *piece;
        open = true;
        if (line.back() == '\n') {
            line.pop_back();
            lines.push_back(std::move(line));
            line.clear();
            open = false;
        }
    }
    // Keeps a last line that has no line break: "a\nb" gives two lines, while "a\n" gives one and
    // no empty line after it.
    if (open) lines.push_back(std::move(line));
    return lines;
}

std::vector<std::string> ToAnsi(const std::vector<std::u16string>& texts) {
    std::vector<std::string> ansi;
    ansi.reserve(texts.size());
    for (const auto& t : texts)
        ansi.push_back(text::ToAnsi(t));
    return ansi;
}

// A one-element VT_ARRAY|VT_BSTR.
com::Variant OneWord(BSTR text) {
    // Lets the single-word methods use the same path as the ones with context.
    return StringArray({std::u16string(com::View(text))});
}

}  // namespace

HRESULT qlPronunciations::OpenPronunciationFile(std::u16string_view path) {
    path_ = path;
    return LoadPronunciationFile(true);
}

HRESULT qlPronunciations::LoadPronunciationFile(bool resetActiveSection) {
    qlTextFile file;
    // Returns before list_ is touched, so a reload of a file that cannot be opened keeps the
    // entries already in memory.
    if (!file.SetFileAndOpen(path_, false)) return E_FAIL;
    const auto lines = ReadLines(file);
    file.CloseFile();
    list_.Clear();
    // Opening passes true and a reload passes false, so that the section chosen by
    // SetActiveSection can outlast a reload.
    list_.Load(lines, resetActiveSection);
    return S_OK;
}

HRESULT qlPronunciations::SavePronunciationFile() {
    // Written as a whole, with the text mode's CR LF line breaks: a failed write leaves the old
    // file as it was.
    std::string text;
    for (const char c : list_.WrittenForm()) {
        // The list's own form ends lines with '\n' alone, so "a\nb\n" is written as "a\r\nb\r\n".
        if (c == '\n') text.push_back('\r');
        text.push_back(c);
    }
    const LSTATUS status = win::files::WriteAll(path_, text);
    // A Win32 code becomes a failing HRESULT: ERROR_ACCESS_DENIED, 5, is answered as 0x80070005.
    return status == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(status);
}

// Applies an edit to list_ and saves it. The edit has to come first, because the file is written
// from list_; the copy taken before it is what a failed save restores. Checks that can refuse an
// edit belong before this call.
template <typename Edit>
HRESULT qlPronunciations::EditAndSave(Edit&& edit) {
    PronunciationList before = list_;
    edit();
    const HRESULT saved = SavePronunciationFile();
    if (FAILED(saved)) list_ = std::move(before);
    return saved;
}

HRESULT qlPronunciations::AddPronunciation(BSTR bstrWord, BSTR bstrPronunciation) {
    return AddPronunciationWithContext(OneWord(bstrWord), OneWord(bstrPronunciation));
}

HRESULT qlPronunciations::AddPronunciationWithContext(VARIANT varWords, VARIANT varPronunciations) {
    std::vector<std::u16string> words, pronunciations;
    const HRESULT wordsRead = ReadStrings(varWords, words);
    const HRESULT pronunciationsRead = ReadStrings(varPronunciations, pronunciations);
    // Both arrays are read before either result is judged, so E_INVALIDARG from one wins over a
    // different failure of the other.
    if (wordsRead == E_INVALIDARG || pronunciationsRead == E_INVALIDARG) return E_INVALIDARG;
    VL_RETURN_IF_FAILED(wordsRead);
    VL_RETURN_IF_FAILED(pronunciationsRead);
    // Words and pronunciations are paired by position, so two words need two pronunciations.
    if (words.size() != pronunciations.size()) return E_INVALIDARG;
    auto ansiWords = ToAnsi(words), ansiPronunciations = ToAnsi(pronunciations);
    // Checked before anything changes, so entries that the file format cannot hold reach neither
    // the list nor the file.
    if (!PronunciationList::Writable(ansiWords, ansiPronunciations)) return E_INVALIDARG;
    return EditAndSave([&] {
        // Must run before Add, which moves the words away and whose new entry would otherwise be
        // removed as well.
        list_.Remove(ansiWords);  // an entry of the same words is replaced
        list_.Add(std::move(ansiWords), std::move(ansiPronunciations));
    });
}

HRESULT qlPronunciations::RemovePronunciation(BSTR bstrWordToRemove) {
    return RemovePronunciationWithContext(OneWord(bstrWordToRemove));
}

HRESULT qlPronunciations::RemovePronunciationWithContext(VARIANT varWords) {
    std::vector<std::u16string> words;
    VL_RETURN_IF_FAILED(ReadStrings(varWords, words));
    PronunciationList before = list_;
    // Nothing matched, so the file is not written. This early way out is why the method saves and
    // restores by itself instead of through EditAndSave.
    if (!list_.Remove(ToAnsi(words))) return S_FALSE;
    if (const HRESULT saved = SavePronunciationFile(); FAILED(saved)) {
        list_ = std::move(before);
        return saved;
    }
    return S_OK;
}

HRESULT qlPronunciations::SetActiveSection(BSTR bstrSectionToActivate) {
    // Changes the list in memory; the file is not written here.
    list_.SetActiveSection(text::ToAnsi(com::View(bstrSectionToActivate)));
    return S_OK;
}

HRESULT qlPronunciations::get_Pronunciations(VARIANT* entries) {
    if (!entries) return E_POINTER;
    std::vector<com::ComPtr<IDispatch>> objects;
    // The objects are a snapshot with their own texts: changing one later changes neither the list
    // nor the file.
    for (const PronunciationDisplayItem& item : list_.Display()) {
        com::ComPtr<qlPronunciation> object;
        VL_RETURN_IF_FAILED(com::CreateObject(object));
        const com::Bstr word(text::FromAnsi(item.word));
        const com::Bstr pronunciation(text::FromAnsi(item.pronunciation));
        object->put_Word(word.get());
        object->put_Pronunciation(pronunciation.get());
        objects.push_back(object.As<IDispatch>());
    }
    return ObjectArray(objects).Detach(entries);
}

HRESULT qlPronunciations::Pronunciation(BSTR, BSTR* pronunciation) {
    if (pronunciation) *pronunciation = nullptr;
    return S_OK;
}

HRESULT qlPronunciations::put_ValidPronunciationChars(BSTR chars) {
    // Replaces the whole set, and the next look-up or comparison already uses it; the entries of
    // the list are not touched.
    valid_ = ValidCharacters(text::ToAnsi(com::View(chars)));
    return S_OK;
}

HRESULT qlPronunciations::ReloadPronunciationFile() {
    return LoadPronunciationFile(false);
}

HRESULT qlPronunciations::ContextPronunciations(VARIANT varWords, VARIANT* prons) {
    if (!prons) return E_POINTER;
    std::vector<std::u16string> words;
    VL_RETURN_IF_FAILED(ReadStrings(varWords, words));
    std::vector<std::string> results;
    const bool any = LookUp(ToAnsi(words), results);
    std::vector<std::u16string> texts;
    texts.reserve(results.size());
    for (const auto& r : results)
        texts.push_back(text::FromAnsi(r));
    VL_RETURN_IF_FAILED(StringArray(texts).Detach(prons));
    // Both answers are success codes: 1 is S_FALSE and means that a pronunciation was found, 0 is
    // S_OK and means none was. The array is handed out in both cases, so a caller must compare the
    // value and not just test for success.
    return any ? 1 : 0;
}

HRESULT qlPronunciations::CompareWords(BSTR bstrWord1, BSTR bstrWord2) {
    // The same reversed-looking answer: 1 (S_FALSE) for words that count as the same, 0 (S_OK) for
    // different ones.
    return SameWord(text::ToAnsi(com::View(bstrWord1)), text::ToAnsi(com::View(bstrWord2))) ? 1 : 0;
}

// Shared by ContextPronunciations and the pronunciation manager; the manager calls it directly
// with ANSI text and so needs no arrays.
bool qlPronunciations::LookUp(const std::vector<std::string>& words,
                              std::vector<std::string>& results) {
    return lookup_.Lookup(list_, valid_, words, results);
}

bool qlPronunciations::SameWord(std::string_view word, std::string_view pronunciation) const {
    // The namespace is spelled out because the member CompareWords, which takes BSTRs, hides the
    // free function of that name here.
    return speech::CompareWords(word, pronunciation, valid_);
}

HRESULT qlPronunciations::get_ActiveSection(BSTR* section) {
    if (!section) return E_POINTER;
    const std::string& name = list_.activeSection();
    // The two general sections are reported as empty text, so that only a site's own section shows
    // up in the manager's joined site id.
    const bool general = name == "[Details]" || name == "[UserPronunciations]";
    return CopyText(general ? u"" : text::FromAnsi(name), section);
}

}  // namespace vl::speech
