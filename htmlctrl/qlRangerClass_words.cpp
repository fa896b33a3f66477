// Word text rules of qlRangerClass: web and e-mail addresses made speakable, and single
// characters replaced by texts.
#include <string>
#include <vector>

#include "htmlctrl/qlRangerClass.h"
#include "htmlctrl/string_functions.h"
#include "htmlctrl/word_list_rules.h"
#include "platform/base/text.h"

namespace vl::htmlctrl {
namespace {

// The longest that [webpron] replacements make a web word, in characters.
constexpr std::size_t kMaxWebWordLength = 4096;

// The text, lower-cased, equals `lower` (which is lower case); compared a character at a time,
// since every spoken word is tested.
bool EqualsLowered(std::u16string_view text, std::u16string_view lower) {
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (lowerChar(text[i]) != lower[i]) return false;
    return true;
}

bool StartsWithLowered(std::u16string_view text, std::u16string_view lowerPrefix) {
    return text.size() >= lowerPrefix.size() &&
           EqualsLowered(text.substr(0, lowerPrefix.size()), lowerPrefix);
}

bool EndsWithLowered(std::u16string_view text, std::u16string_view lowerSuffix) {
    return text.size() >= lowerSuffix.size() &&
           EqualsLowered(text.substr(text.size() - lowerSuffix.size()), lowerSuffix);
}

}  // namespace

template <typename Use>
auto qlRangerClass::WithRules(Use use) const {
    if (m_rules) return use(*m_rules);
    WordListRules own(prefs());
    return use(own);
}

// Lower case, trailing blanks gone, and one [punc] character gone from the end.
std::u16string qlRangerClass::webTrimmed(std::u16string word) const {
    word = text::Lower(trimRightBlanks(word));
    if (!word.empty() &&
        WithRules([&](WordListRules& rules) { return rules.isPunctuation(word.back()); }))
        word.pop_back();
    return word;
}

qlRangerClass::WebAffixChars qlRangerClass::AffixChars(const std::vector<std::u16string>& entries,
                                                       WebAffix which) {
    WebAffixChars affix;
    for (const auto& entry : entries) {
        if (entry.empty()) {
            affix.any = true;
            continue;
        }
        const char16_t c = which == WebAffix::Start ? entry.front() : entry.back();
        if (!affix.mayMatch(c)) affix.chars += c;
    }
    return affix;
}

bool qlRangerClass::isWebWord(const std::u16string& word) const {
    const auto at = word.find(u'@');
    if (at != std::u16string::npos && at != 0 && word.find(u'.', at) != std::u16string::npos)
        return true;
    if (m_webStartFirsts.mayMatch(word.empty() ? u'\0' : lowerChar(word.front())))
        for (const auto& start : m_webStarts)  // lower-cased by setPrefs, as are the ends
            if (StartsWithLowered(word, start)) return true;
    // Words end with the blanks after them and often a full stop; the ending is that of the
    // address itself: the word as webTrimmed leaves it, read in place.
    std::u16string_view address = trimRightBlanks(word);
    if (!address.empty() && WithRules([&](WordListRules& rules) {
            return rules.isPunctuation(lowerChar(address.back()));
        }))
        address.remove_suffix(1);
    if (!m_webEndLasts.mayMatch(address.empty() ? u'\0' : lowerChar(address.back()))) return false;
    for (const auto& end : m_webEnds)
        if (EndsWithLowered(address, end)) return true;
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
    return WithRules([&](WordListRules& rules) { return replaceChars(word, rules); });
}

bool qlRangerClass::replaceChars(std::u16string& word, WordListRules& rules) {
    const std::size_t first = rules.firstReplaced(word);
    if (first == std::u16string::npos) return true;  // most words: left as they are
    std::u16string result;
    result.reserve(word.size());
    result.append(word, 0, first);
    for (char16_t c : std::u16string_view(word).substr(first)) {
        if (const std::u16string* value = rules.replacement(c))
            result += *value;
        else
            result.push_back(c);
    }
    word = std::move(result);
    return true;
}

}  // namespace vl::htmlctrl
