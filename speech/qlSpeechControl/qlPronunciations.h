// One pronunciation file (userprons.ini, pron.ini, ...) in memory: its sections, the active
// section that edits and lookups use, and the file rewritten whole after every edit. The
// pronunciation manager opens one per file and asks it for the words' pronunciations.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "interfaces/QLSPEECHCONTROLLib.h"
#include "platform/com/object.h"
#include "speech/qlSpeechControl/PronunciationList.h"
#include "speech/qlSpeechControl/PronunciationLookup.h"
#include "speech/qlSpeechControl/PronunciationWords.h"

namespace vl::speech {

class qlPronunciations
    : public com::Object<com::Dual<IqlPronunciations>, com::Dual<IqlPronunciationsPrivate>,
                         com::SupportErrorInfoFor<IqlPronunciations>> {
public:
    // Reads the file; its first section becomes the active one. E_FAIL when it cannot be read.
    HRESULT OpenPronunciationFile(std::u16string_view path);

    // Edits of the active section. Each rewrites the file; when that fails the edit is undone and
    // the write's failure answered, so the list never differs from the file.
    HRESULT AddPronunciation(BSTR bstrWord, BSTR bstrPronunciation) override;
    // Two VT_ARRAY|VT_BSTR of the same length (E_INVALIDARG otherwise); replaces an entry of the
    // same words. E_INVALIDARG for texts the file cannot hold as they are: ";div;" or a line
    // break anywhere, "=" in a pronunciation.
    HRESULT AddPronunciationWithContext(VARIANT varWords, VARIANT varPronunciations) override;
    HRESULT RemovePronunciation(BSTR bstrWordToRemove) override;
    // S_FALSE when no entry has these words.
    HRESULT RemovePronunciationWithContext(VARIANT varWords) override;
    // Brackets included; a section the file lacks is created by the first entry added to it.
    HRESULT SetActiveSection(BSTR bstrSectionToActivate) override;
    // The active section for the editor: VT_ARRAY|VT_DISPATCH of qlPronunciation, sorted.
    HRESULT get_Pronunciations(VARIANT* entries) override;

    // Gives no value; nothing asks for single words.
    HRESULT Pronunciation(BSTR bstrWord, BSTR* pronunciation) override;
    HRESULT put_ValidPronunciationChars(BSTR chars) override;
    // Reads the file again, keeping the active section; E_FAIL (and the list unchanged) when it
    // cannot be read.
    HRESULT ReloadPronunciationFile() override;
    // VT_ARRAY|VT_BSTR in and out; answers 1 when a word got a pronunciation, else 0.
    HRESULT ContextPronunciations(VARIANT varWords, VARIANT* prons) override;
    // Answers 1 when word 1, stripped of invalid end characters, equals word 2 without case.
    HRESULT CompareWords(BSTR bstrWord1, BSTR bstrWord2) override;
    // Empty for the general sections "[Details]" and "[UserPronunciations]", else the name.
    HRESULT get_ActiveSection(BSTR* section) override;

    // ContextPronunciations and CompareWords for the pronunciation manager, on words already in
    // the files' code page: it asks every list about the same words on every Speak, and the
    // arrays of texts the interface passes would be made and read again for each list.
    bool LookUp(const std::vector<std::string>& words, std::vector<std::string>& results);
    bool SameWord(std::string_view word, std::string_view pronunciation) const;

private:
    HRESULT LoadPronunciationFile(bool resetActiveSection);
    HRESULT SavePronunciationFile();
    // Runs an edit and saves; restores the list when the file cannot be written.
    template <typename Edit>
    HRESULT EditAndSave(Edit&& edit);

    std::u16string path_;
    PronunciationList list_;
    PronunciationLookup lookup_;
    ValidCharacters valid_;
};

}  // namespace vl::speech
