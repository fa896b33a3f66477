// What the word list and its speech text ask of html.ini for every word of a unit, answered as
// the store answers (qlPrefsClass), but with each section looked up once and each answer kept
// per character or tag. Asked on every word, the store's own lookups (the section found by name,
// then its lines scanned) cost more than the page's own word walk.
//
// An object serves one build or one speech text: the store must not change while it lives. The
// answers are worked out when first asked, so a unit of a few words pays for nothing it does not
// ask.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "htmlctrl/qlPrefsClass.h"

namespace vl::htmlctrl {

namespace detail {
// The [paragraphs] lines by their first character, for one pass over the markup.
struct ParagraphMarks {
    bool absent = true;
    bool anyEmpty = false;
    std::array<std::vector<std::u16string_view>, 128> asciiFirst;
    std::unordered_map<char16_t, std::vector<std::u16string_view>> otherFirst;
    const std::vector<std::u16string_view>* startingWith(char16_t c) const;
};
}  // namespace detail

class WordListRules {
public:
    explicit WordListRules(const qlPrefsClass& prefs) : prefs_(prefs) {}
    WordListRules(const WordListRules&) = delete;
    WordListRules& operator=(const WordListRules&) = delete;

    // prefs.anyCharListed(u"whitespace", text).
    bool anyWhitespace(std::u16string_view text);
    // qlHtmlOpsClass::hasParagraphMarks(html, false): a [paragraphs] line, lower-cased, occurs
    // in the lower-cased markup.
    bool hasParagraphMarks(std::u16string_view html);
    // prefs.isListed(tag, u"hyperlinks").
    bool isHyperlinkTag(std::u16string_view tag);
    // The value of prefs.getCharValue(u"replacechars", c, value) when it gives one that is not
    // empty; null otherwise.
    const std::u16string* replacement(char16_t c);
    // The index of the first character of `text` that has a replacement, or npos.
    std::size_t firstReplaced(std::u16string_view text);
    // prefs.isListed(std::u16string(1, c), u"punc").
    bool isPunctuation(char16_t c);

private:
    // Answers per character, worked out on first use by `ask`.
    // (The ASCII table is made on first use, so that a rules object costs nothing to make.)
    template <typename T>
    class PerChar {
    public:
        template <typename Ask>
        const T& get(char16_t c, Ask ask) {
            if (c < kAscii) {
                if (ascii_.empty()) ascii_.resize(kAscii);
                auto& slot = ascii_[c];
                if (!slot) slot = ask(c);
                return *slot;
            }
            auto found = other_.find(c);
            if (found == other_.end()) found = other_.emplace(c, ask(c)).first;
            return found->second;
        }

    private:
        static constexpr char16_t kAscii = 128;
        std::vector<std::optional<T>> ascii_;
        std::unordered_map<char16_t, T> other_;
    };

    const qlPrefsClass& prefs_;
    PerChar<bool> whitespace_;
    PerChar<bool> punctuation_;
    PerChar<std::optional<std::u16string>> replacements_;
    // Whether an ASCII character has a replacement, once asked: nearly every character of a page
    // is tested, and nearly none has one.
    enum class Replaced : std::uint8_t { Unknown, No, Yes };
    std::array<Replaced, 128> asciiReplaced_{};
    std::optional<detail::ParagraphMarks> paragraphMarks_;
    // Looked up by the tag as read, without a string made for it.
    struct TagHash {
        using is_transparent = void;
        std::size_t operator()(std::u16string_view tag) const {
            return std::hash<std::u16string_view>{}(tag);
        }
    };
    std::unordered_map<std::u16string, bool, TagHash, std::equal_to<>> hyperlinkTags_;
};

// Points `slot` at `rules` while it lives: a unit pass lends its rules to the word rules it calls.
class RulesInUse {
public:
    RulesInUse(WordListRules*& slot, WordListRules& rules) : slot_(slot) { slot_ = &rules; }
    ~RulesInUse() { slot_ = nullptr; }
    RulesInUse(const RulesInUse&) = delete;
    RulesInUse& operator=(const RulesInUse&) = delete;

private:
    WordListRules*& slot_;
};

}  // namespace vl::htmlctrl
