// How a spoken word is matched with a pronunciation entry's word. Texts are ANSI. A match
// tolerates blanks around the word, differences of case and characters outside the valid set at
// the word's ends (punctuation), which are stripped one at a time.
#pragma once

#include <bitset>
#include <string>
#include <string_view>

namespace vl::speech {

// The characters a word may keep at its ends (config.ini "pronchars"). The NUL counts as valid,
// so an empty word is never shortened; with no characters set every other character is invalid.
class ValidCharacters {
public:
    ValidCharacters() = default;
    explicit ValidCharacters(std::string_view chars);
    bool Contains(char c) const { return c == '\0' || set_[static_cast<unsigned char>(c)]; }

private:
    std::bitset<256> set_;
};

// The word without the blanks (code 32 only) before its first and after its last other character.
std::string_view TrimBlanks(std::string_view word);

enum class Stripped { Nothing, Prefix, Suffix };

// Removes one invalid end character: the last one when it is invalid, else the first one when it
// is invalid; nothing when both ends are valid.
Stripped StripEndCharacter(std::string_view& word, const ValidCharacters& valid);

// Strips `word` until it equals `stored` exactly or nothing more can be stripped, counting each
// step (the first comparison included) in `counter`. `text` becomes the word with its remaining
// core replaced by `stored`, the stripped characters kept around it. Answers whether an exact
// match was found.
bool MatchStripped(std::string_view word, std::string_view stored, std::string& text, int& counter,
                   const ValidCharacters& valid);

// Whether word 1, lower-cased and stripped of invalid end characters, equals word 2 lower-cased.
bool CompareWords(std::string_view word1, std::string_view word2, const ValidCharacters& valid);

}  // namespace vl::speech
