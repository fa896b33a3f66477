/*
 * Works out each answer from the settings store the first time it is asked and gives the kept one
 * afterwards. Questions about a character go through a small cache per section, tags through a
 * map, and the paragraph lines through an index by first character that is built once. When the
 * store is qlPrefsClass::none(), the tag and punctuation questions go past their caches. The index
 * holds views into the store's own lines, so it is valid only while the store stays unchanged.
 */
#include "htmlctrl/word_list_rules.h"

#include "htmlctrl/string_functions.h"

namespace vl::htmlctrl {

bool WordListRules::anyWhitespace(std::u16string_view text) {
    for (char16_t c : text)
        if (whitespace_.get(c, [&](char16_t k) { return prefs_.isCharListed(u"whitespace", k); }))
            return true;
    return false;
}

const std::vector<std::u16string_view>* detail::ParagraphMarks::startingWith(char16_t c) const {
    // An empty slot is reported as null, the same as a character missing from the map, so the
    // caller has one test for "no line starts with this".
    if (c < asciiFirst.size()) return asciiFirst[c].empty() ? nullptr : &asciiFirst[c];
    const auto found = otherFirst.find(c);
    return found == otherFirst.end() ? nullptr : &found->second;
}

bool WordListRules::hasParagraphMarks(std::u16string_view html) {
    if (!paragraphMarks_) {
        auto& marks = paragraphMarks_.emplace();
        if (const auto* lines = prefs_.lowerLines(u"paragraphs")) {
            // A section that exists but has no lines ends up with no candidates, so the answer is
            // still false.
            marks.absent = false;
            for (const auto& line : *lines) {
                if (line.empty())
                    marks.anyEmpty = true;
                else if (line[0] < marks.asciiFirst.size())
                    marks.asciiFirst[line[0]].push_back(line);
                else
                    marks.otherFirst[line[0]].push_back(line);
            }
        }
    }
    const detail::ParagraphMarks& marks = *paragraphMarks_;
    if (marks.absent) return false;
    if (marks.anyEmpty) return true;  // an empty line occurs in any markup
    for (std::size_t at = 0; at < html.size(); ++at) {
        const auto* candidates = marks.startingWith(lowerChar(html[at]));
        if (!candidates) continue;
        for (const auto mark : *candidates) {
            // The subtraction cannot wrap, because `at` is below the size.
            if (mark.size() > html.size() - at) continue;
            // The index has already matched the first character. Only the markup is lower-cased
            // here, as the lines come in lower case from the store.
            std::size_t k = 1;
            while (k < mark.size() && lowerChar(html[at + k]) == mark[k])
                ++k;
            if (k == mark.size()) return true;
        }
    }
    return false;
}

bool WordListRules::isHyperlinkTag(std::u16string_view tag) {
    // Without a store every lookup is traced as a failure: asked each time, as the store is.
    if (&prefs_ == &qlPrefsClass::none()) return prefs_.isListed(tag, u"hyperlinks");
    const auto found = hyperlinkTags_.find(tag);
    if (found != hyperlinkTags_.end()) return found->second;
    const bool listed = prefs_.isListed(tag, u"hyperlinks");
    hyperlinkTags_.emplace(tag, listed);
    return listed;
}

const std::u16string* WordListRules::replacement(char16_t c) {
    // A missing or empty value is kept as nullopt, so a character without a replacement is not
    // looked up again. The pointer returned goes into the cache and stays valid as long as this
    // object.
    const auto& value = replacements_.get(c, [&](char16_t k) -> std::optional<std::u16string> {
        std::u16string text;
        if (prefs_.getCharValue(u"replacechars", k, text) && !text.empty()) return text;
        return std::nullopt;
    });
    return value ? &*value : nullptr;
}

std::size_t WordListRules::firstReplaced(std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= asciiReplaced_.size()) {
            if (replacement(c)) return i;
            continue;
        }
        // Saves the step through the cache for ASCII text: after the first time, a character costs
        // one array read.
        Replaced& known = asciiReplaced_[c];
        if (known == Replaced::Unknown) known = replacement(c) ? Replaced::Yes : Replaced::No;
        if (known == Replaced::Yes) return i;
    }
    return std::u16string_view::npos;
}

bool WordListRules::isPunctuation(char16_t c) {
    if (&prefs_ == &qlPrefsClass::none()) return prefs_.isListed(std::u16string(1, c), u"punc");
    return punctuation_.get(
        c, [&](char16_t k) { return prefs_.isListed(std::u16string(1, k), u"punc"); });
}

}  // namespace vl::htmlctrl
