#include "htmlctrl/qlPhoneNumParseClass.h"

#include <algorithm>

#include "htmlctrl/qlDebugLogClass.h"
#include "htmlctrl/string_functions.h"
#include "platform/base/text.h"

namespace vl::htmlctrl {
namespace {

std::vector<std::u16string> SplitAtBlanks(std::u16string_view s) {
    std::vector<std::u16string> tokens;
    std::size_t from = 0;
    for (;;) {
        const auto blank = s.find(u' ', from);
        tokens.emplace_back(s.substr(from, blank - from));
        if (blank == std::u16string_view::npos) return tokens;
        from = blank + 1;
    }
}

}  // namespace

bool qlPhoneNumParseClass::loadTemplates(const qlPrefsClass* prefs) {
    m_prefs = prefs;
    const auto& store = qlPrefsClass::orNone(prefs);
    m_threshold = store.getIntDefault(u"phonenums", u"threshold", 5);
    m_templates.clear();
    std::vector<std::u16string> lines;
    store.getList(u"phonenumtemplates", lines);
    for (const auto& raw : lines) {
        const auto line = trimBlanks(raw);
        if (line.size() < 2 || line.find(u',') != 1) continue;  // no template
        m_templates.push_back({line[0], SplitAtBlanks(line.substr(2))});
    }
    return true;
}

// A line of one character lists it, in either case (the list test of html.ini).
bool qlPhoneNumParseClass::Punctuation::has(char16_t c) const {
    return chars.find(lowerChar(c)) != std::u16string::npos;
}

bool qlPhoneNumParseClass::matchToken(std::u16string_view token, std::u16string_view word,
                                      char16_t placeholder, const Punctuation& punc,
                                      std::u16string* rewritten) const {
    // The word is read as prefix + body + suffix: its [phonenumpunc] characters at the end, then
    // those at the start, are kept aside (a word of one character keeps them). Views, since
    // nearly every word of a page fails at once and must cost no copies.
    std::size_t bodyStart = 0, bodyEnd = word.size();
    bool cutEnd = false, cutStart = false;
    if (bodyEnd - bodyStart > 1) {
        while (bodyEnd > bodyStart && punc.has(word[bodyEnd - 1])) {
            --bodyEnd;
            cutEnd = true;
        }
    }
    if (bodyEnd - bodyStart > 1) {
        while (bodyEnd > bodyStart && punc.has(word[bodyStart])) {
            ++bodyStart;
            cutStart = true;
        }
    }
    const std::u16string_view prefix = word.substr(0, bodyStart);
    const std::u16string_view body = word.substr(bodyStart, bodyEnd - bodyStart);
    const std::u16string_view suffix = word.substr(bodyEnd);
    if (cutStart)
        while (!token.empty() && punc.has(token.front()))
            token.remove_prefix(1);
    if (cutEnd)
        while (!token.empty() && punc.has(token.back()))
            token.remove_suffix(1);

    bool allDigits = !body.empty();
    for (char16_t c : body)
        allDigits = allDigits && isDecimalDigit(c);
    if (m_threshold >= 1 && allDigits && long(body.size()) >= m_threshold) {
        if (rewritten) {
            *rewritten = prefix;
            for (char16_t c : body)
                *rewritten += std::u16string{c, u' '};
            *rewritten += suffix;
        }
        return true;
    }

    if (token.size() != body.size()) return false;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const bool agrees = token[i] == placeholder ? isDecimalDigit(body[i]) : token[i] == body[i];
        if (!agrees) return false;
    }
    if (rewritten) {
        *rewritten = prefix;
        for (char16_t c : body) {
            rewritten->push_back(c);
            if (!isCasedLetter(c)) rewritten->push_back(u' ');
        }
        *rewritten += suffix;
    }
    return true;
}

bool qlPhoneNumParseClass::matchTemplate(const Template& t, const Punctuation& punc,
                                         std::vector<std::u16string>& words,
                                         const std::vector<std::size_t>& spoken, std::size_t at,
                                         bool rewrite) const {
    const std::size_t count = t.tokens.size();
    if (spoken.size() - at < count) return false;
    std::vector<std::u16string> kept(rewrite ? count : 0);
    for (std::size_t k = 0; k < count; ++k) {
        if (!matchToken(trimBlanks(t.tokens[k]), trimBlanks(words[spoken[at + k]]), t.placeholder,
                        punc, rewrite ? &kept[k] : nullptr))
            return false;
    }
    if (rewrite)
        for (std::size_t k = 0; k < count; ++k)
            words[spoken[at + k]] = std::move(kept[k]);
    return true;
}

bool qlPhoneNumParseClass::parseArray(std::vector<std::u16string>& words) const {
    trace(u"qlPhoneNumParseClass::parseArray  - enter");
    // The words the templates are matched against, by their places in the list: every word that
    // is not a placeholder, and a placeholder that starts the list (standing for the run of them
    // there). Words are rewritten where they lie, so the list keeps its placeholders' places
    // without being rebuilt: a page's list is too large to copy for the few numbers in it.
    std::vector<std::size_t> spoken;
    spoken.reserve(words.size());
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (!words[i].empty()) {
            traceText(u"Adding word", words[i]);
            spoken.push_back(i);
        } else {
            trace(u"Adding space");
            if (!spoken.empty()) {
                trace(u"Adding space - not blank");
            } else {
                trace(u"Adding space - blank");
                spoken.push_back(i);
            }
        }
        trace(u"...next");
    }
    trace(u"About to parse words");
    Punctuation punc;
    if (const auto* lines = qlPrefsClass::orNone(m_prefs).lowerLines(u"phonenumpunc"))
        for (const auto& line : *lines)
            if (line.size() == 1) punc.chars += line;
    // A word matches a first token that holds a placeholder only with a digit in it (the
    // placeholder is not kept aside as punctuation, so it stays in the token): nearly every word
    // of a page has none, and is tried against no such template.
    std::vector<bool> needsDigit;
    needsDigit.reserve(m_templates.size());
    for (const auto& t : m_templates)
        needsDigit.push_back(!t.tokens.empty() && !punc.has(t.placeholder) &&
                             trimBlanks(t.tokens.front()).find(t.placeholder) !=
                                 std::u16string_view::npos);
    for (std::size_t at = 0; at < spoken.size(); ++at) {
        const auto& word = words[spoken[at]];
        const bool digit = std::any_of(word.begin(), word.end(), isDecimalDigit);
        for (std::size_t k = 0; k < m_templates.size(); ++k) {
            if (needsDigit[k] && !digit) continue;
            const auto& t = m_templates[k];
            if (matchTemplate(t, punc, words, spoken, at, false))
                matchTemplate(t, punc, words, spoken, at, true);
        }
    }
    trace(u"qlPhoneNumParseClass::parseArray  - exit");
    return true;
}

qlPhoneNumParseClass& qlPhoneNumParse() {
    static qlPhoneNumParseClass parser;
    return parser;
}

}  // namespace vl::htmlctrl
