// The text the speech manager sends to an engine for one word: the word joined with the texts
// spoken before and after it, with sub.ini's character substitutions applied and a "-" before a
// digit spoken as " minus ". The text stays UTF-16, as the engine contract carries it: an engine
// whose own interface takes ANSI text converts it there, so that no other engine loses the
// characters the code page lacks.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vl::speech {

// Preword, a blank, the word, a blank and the postword; no blank beside an empty part.
std::u16string JoinWord(std::u16string_view preword, std::u16string_view word,
                        std::u16string_view postword);

class SubstitutionTable {
public:
    // Pairs as sub.ini lists them (key, value, key, value, ...). A key acts by its first
    // character only; a later key with the same character replaces an earlier one; an empty key
    // replaces nothing.
    void Load(const std::vector<std::u16string>& pairs);
    // Character by character over the text: a character with an entry becomes its text, a "-"
    // followed by a digit becomes " minus ", every other character stays.
    std::u16string Apply(std::u16string_view text) const;

private:
    std::map<char16_t, std::u16string> replacements_;
};

}  // namespace vl::speech
