// qlPhoneNumParseClass: telephone numbers and long digit runs in a unit's word list are
// rewritten so that every digit and separator is spoken as a word of its own.
//
// Templates come from html.ini [phonenumtemplates], one per line: a placeholder character that
// stands for any digit, a comma, then the number's tokens separated by single blanks
// ("#,(###) ###-####"). A template matches T consecutive spoken words (placeholders between
// them do not count) when every word matches its token: either a run of at least [phonenums]
// "threshold" digits (default 5), or the token itself, digit for placeholder. Characters of
// [phonenumpunc] around a word are kept aside while matching. A matched word becomes its digits
// and other non-letters each followed by a blank.
//
// A digit is a decimal digit of any script (string_functions.h). There is no limit on the
// number of templates or on the placeholders after a word.
//
// The library has one parser (`qlPhoneNumParse`), loaded when the engine is given the settings
// store; the word list uses it when it makes the speech text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "htmlctrl/qlPrefsClass.h"

namespace vl::htmlctrl {

class qlPhoneNumParseClass {
public:
    struct Template {
        char16_t placeholder = 0;
        std::vector<std::u16string> tokens;
    };

    // Keeps the store, reads the threshold and replaces the templates. Always true.
    bool loadTemplates(const qlPrefsClass* prefs);
    // Rewrites the words in place; the list keeps its length and its placeholders (empty
    // entries) keep their places.
    bool parseArray(std::vector<std::u16string>& words) const;

    const std::vector<Template>& templates() const { return m_templates; }
    long threshold() const { return m_threshold; }

private:
    // [phonenumpunc]'s characters, lower-cased, as one parse reads them.
    struct Punctuation {
        std::u16string chars;
        bool has(char16_t c) const;
    };
    // Whether the template matches the spoken words from `at` on (`spoken` holds their places
    // in `words`); with `rewrite`, the matched words are rewritten.
    bool matchTemplate(const Template& t, const Punctuation& punc,
                       std::vector<std::u16string>& words, const std::vector<std::size_t>& spoken,
                       std::size_t at, bool rewrite) const;
    bool matchToken(std::u16string_view token, std::u16string_view word, char16_t placeholder,
                    const Punctuation& punc, std::u16string* rewritten) const;

    const qlPrefsClass* m_prefs = nullptr;
    long m_threshold = 5;
    std::vector<Template> m_templates;
};

// The library's one parser.
qlPhoneNumParseClass& qlPhoneNumParse();

}  // namespace vl::htmlctrl
