/*
 * Compares a spoken word with a stored one on shrinking views of the text. StripEndCharacter takes
 * off one character per call, and MatchStripped repeats it until the core equals the stored word
 * or both ends are valid. CompareWords lower-cases both sides first, so that the exact comparison
 * ignores case.
 */
#include "speech/qlSpeechControl/PronunciationWords.h"

#include "platform/base/text.h"

namespace vl::speech {

ValidCharacters::ValidCharacters(std::string_view chars) {
    // The cast keeps characters above 127 from becoming negative indices where char is signed.
    for (const char c : chars)
        set_[static_cast<unsigned char>(c)] = true;
}

std::string_view TrimBlanks(std::string_view word) {
    const auto first = word.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return word.substr(first, word.find_last_not_of(' ') - first + 1);
}

Stripped StripEndCharacter(std::string_view& word, const ValidCharacters& valid) {
    // An empty word reads as NUL, which is valid, so nothing is ever removed from an empty view.
    const char last = word.empty() ? '\0' : word.back();
    if (!valid.Contains(last)) {
        word.remove_suffix(1);
        return Stripped::Suffix;
    }
    const char first = word.empty() ? '\0' : word.front();
    if (valid.Contains(first)) return Stripped::Nothing;
    word.remove_prefix(1);
    return Stripped::Prefix;
}

// With only letters valid, "(abc)." against "abc" loses ".", ")" and then "(": `counter` grows by
// 4 and `text` is "(abc)." again. `counter` is not reset, so callers can cumulate it over several
// words. `text` must not hold the characters of `word` or `stored`, as it is overwritten while
// they are read.
bool MatchStripped(std::string_view word, std::string_view stored, std::string& text, int& counter,
                   const ValidCharacters& valid) {
    std::string_view core = word;
    std::size_t prefix = 0, suffix = 0;
    bool exact = false;
    for (;;) {
        ++counter;
        if (core == stored) {
            exact = true;
            break;
        }
        const Stripped step = StripEndCharacter(core, valid);
        if (step == Stripped::Nothing) break;
        ++(step == Stripped::Prefix ? prefix : suffix);
    }
    text.assign(word.substr(0, prefix));
    text.append(stored);
    text.append(word.substr(word.size() - suffix));
    return exact;
}

bool CompareWords(std::string_view word1, std::string_view word2, const ValidCharacters& valid) {
    std::string text;
    int counter = 0;
    return MatchStripped(text::AnsiLower(word1), text::AnsiLower(word2), text, counter, valid);
}

}  // namespace vl::speech
