// Word text rules of qlRangerClass: web and e-mail addresses made speakable, and single
// characters replaced by texts.
#include <string>
#include <vector>

#include "htmlctrl/qlRangerClass.h"
#include "htmlctrl/string_functions.h"
#include "platform/base/text.h"

namespace vl::htmlctrl {
namespace {

// The longest that [webpron] replacements make a web word, in characters.
constexpr std::size_t kMaxWebWordLength = 4096;

bool StartsWith(std::u16string_view text, std::u16string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool EndsWith(std::u16string_view text, std::u16string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

// Lower case, trailing blanks gone, and one [punc] character gone from the end.
std::u16string qlRangerClass::webTrimmed(std::u16string word) const {
    word = text::Lower(trimRightBlanks(word));
    if (!word.empty() && prefs().isListed(std::u16string(1, word.back()), u"punc")) word.pop_back();
    return word;
}

bool qlRangerClass::isWebWord(const std::u16string& word) const {
    const auto at = word.find(u'@');
    if (at != std::u16string::npos && at != 0 && word.find(u'.', at) != std::u16string::npos)
        return true;
    const std::u16string lower = text::Lower(word);
    for (const auto& start : m_webStarts)
        if (StartsWith(lower, text::Lower(start))) return true;
    // Words end with the blanks after them and often a full stop; the ending is that of the
    // address itself.
    const std::u16string address = webTrimmed(word);
    for (const auto& end : m_webEnds)
        if (EndsWith(address, text::Lower(end))) return true;
    return false;
}

bool qlRangerClass::applyWebRule(std::u16string& word) const {
    if (!isWebWord(word)) return true;
    word = webTrimmed(std::move(word));
    std::vector<std::u16string> lines;
    prefs().getList(u"webpron", lines);
    for (const auto& line : lines) {
        const auto eq = line.find(u'=');
        if (eq == std::u16string::npos || eq == 0) continue;
        const std::u16string key = text::Lower(std::u16string_view(line).substr(0, eq));
        const std::u16string_view value = std::u16string_view(line).substr(eq + 1);
        for (std::size_t from = 0;;) {
            const auto found = word.find(key, from);
            if (found == std::u16string::npos) break;
            const std::size_t grown = word.size() - key.size() + value.size() + 2;
            // Lines whose values hold their keys multiply a word's length line after line; a
            // replacement that would pass the bound is not made.
            if (grown > kMaxWebWordLength) break;
            word = word.substr(0, found) + u" " + std::u16string(value) + u" " +
                   word.substr(found + key.size());
            // The search goes on after the whole replacement, its closing blank too: a key that
            // starts with a blank would otherwise find that blank again and again.
            from = found + value.size() + 2;
        }
    }
    return true;
}

bool qlRangerClass::replaceChars(std::u16string& word) const {
    std::u16string result;
    result.reserve(word.size());
    for (char16_t c : word) {
        std::u16string value;
        if (prefs().getCharValue(u"replacechars", c, value) && !value.empty())
            result += value;
        else
            result.push_back(c);
    }
    word = std::move(result);
    return true;
}

}  // namespace vl::htmlctrl
