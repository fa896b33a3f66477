/*
 * Prepares the text spoken for a word: JoinWord puts the surrounding texts around it, and a
 * SubstitutionTable, once loaded with pairs, rewrites a text character by character.
 */
#include "speech/qlSpeechControl/SpeechText.h"

namespace vl::speech {

std::u16string JoinWord(std::u16string_view preword, std::u16string_view word,
                        std::u16string_view postword) {
    std::u16string joined;
    // The 2 leaves room for the two possible blanks.
    joined.reserve(preword.size() + word.size() + postword.size() + 2);
    if (!preword.empty()) joined.append(preword).push_back(u' ');
    joined.append(word);
    if (!postword.empty()) joined.append(u" ").append(postword);
    return joined;
}

void SubstitutionTable::Load(const std::vector<std::u16string>& pairs) {
    // A last key without a value is ignored: with 5 strings only the pairs at 0 and 2 are loaded.
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
        const std::u16string& key = pairs[i];
        // An empty key stands for the NUL character, which no text holds.
        if (key.empty() || key.front() == u'\0') continue;
        replacements_[key.front()] = pairs[i + 1];
    }
}

std::u16string SubstitutionTable::Apply(std::u16string_view text) const {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // The table is asked first, so an entry for "-" overrides the minus rule. Replacement text
        // goes straight to the output and is not substituted again.
        if (const auto entry = replacements_.find(c); entry != replacements_.end()) {
            // Without an entry for "-", "3-4" becomes "3 minus 4", while "a-b" and a final "-"
            // keep theirs.
            out += entry->second;
        } else if (c == u'-' && i + 1 < text.size() && text[i + 1] >= u'0' && text[i + 1] <= u'9') {
            out += u" minus ";
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace vl::speech
