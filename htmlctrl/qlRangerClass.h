// qlRangerClass: the word list of the unit being read, and its speech text.
//
// `buildFromRange` steps a collapsed copy of the unit's range with the page's "word" unit and
// keeps each step's text as the page gives it (raw words, blanks included), with a break flag
// (a [whitespace] character or a [paragraphs] mark right after the word), a link flag (the
// word begins a hyperlink of [hyperlinks]; only with the control's `hyperlinks` switch) and, with
// [proncontrol] "dopron", the author's "pron" attribute in place of the word.
//
// `getLacedText` makes the speech text from it. Word units that no blank or break separates
// are spoken as one word: the joined word stands at the index of its first unit and each further
// unit leaves an empty placeholder, so that entry N, bookmark firstBookmark + N and word unit N
// of the range always belong together and a speech event's bookmark can be handed back to the
// word highlighter unchanged. Spoken entries pass the web-word rule, character replacement and
// the phone-number parser; their page text is escaped for the markup (speech_markup.h), and every
// bookmark element is closed:
//
//   <bookmark mark='1'/> Hello  <bookmark mark='2'/> world.  ...
//
// The ranger belongs to the control's user-interface thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "htmlctrl/document_types.h"
#include "htmlctrl/qlHtmlOpsClass.h"
#include "htmlctrl/qlPrefsClass.h"
#include "htmlctrl/qlRangeHelperClass.h"

namespace vl::htmlctrl {

class WordListRules;

class qlRangerClass {
public:
    static constexpr std::u16string_view kDefaultBookmarkPrefix = u"<bookmark mark='";
    static constexpr std::u16string_view kDefaultBookmarkSuffix = u"'/>";

    // Keeps the store and reads [webstarts] and [webends] (a missing section keeps its list).
    bool setPrefs(const qlPrefsClass* prefs);

    // The unit's words; the range is read, never moved. False when the range cannot be read.
    bool buildFromRange(const RangePtr& range);
    bool isBuilt() const { return m_built; }
    bool getRangeText(std::u16string& out) const;
    long getRawWordCount() const { return long(m_rawWords.size()); }
    const std::vector<std::u16string>& rawWords() const { return m_rawWords; }

    // The speech text; `blankAfterEveryWord` makes every word unit a word of its own. False
    // (and an empty text) when no unit is built.
    bool getLacedText(std::u16string& out, bool blankAfterEveryWord);

    long getSpeechTextArraySize() const { return long(m_spokenWords.size()); }
    bool getSpeechTextArrayEntry(long index, std::u16string& out) const;
    long getSpeechTextLinkStart(long index) const;
    long getSpeechTextLinkEnd(long index) const;
    long getOrigTextArraySize() const { return long(m_pageWords.size()); }
    bool getOrigTextArrayEntry(long index, std::u16string& out) const;
    // 1 + the placeholders after a spoken entry; 0 for a placeholder; -1 outside.
    long getWordSpan(long index) const;

    bool setPauseTag(std::u16string tag);
    bool setBookmarkPrefix(std::u16string prefix);
    bool setBookmarkSuffix(std::u16string suffix);
    bool setFirstBookmark(long first);

    // The word text rules, applied to every spoken entry, web rule first.
    bool applyWebRule(std::u16string& word) const;
    bool replaceChars(std::u16string& word) const;

private:
    const qlPrefsClass& prefs() const { return qlPrefsClass::orNone(m_prefs); }
    // The [hyperlinks] elements above one element, found once for all the words in it.
    struct LinkWalk;
    // `start` is the word's start, collapsed; it is moved.
    bool beginsHyperlink(const RangePtr& word, const RangePtr& start, bool first,
                         std::vector<LinkWalk>& walks) const;
    // The steps of buildFromRange: the unit's html and text, a cursor collapsed at its start
    // (null, traced, when the page refuses), what is read at each word, and one word added to
    // the lists (false when its text cannot be read).
    struct WordReading {
        bool pagePronunciations = false;  // [proncontrol] dopron
        bool links = false;               // the hyperlinks switch, under [hyperlinkconfig]
    };
    bool readUnitTexts(const RangePtr& range);
    RangePtr firstWordCursor(const RangePtr& range) const;
    WordReading wordReading(const RangePtr& range) const;
    bool addWord(const RangePtr& cursor, WordReading reading, WordListRules& rules,
                 std::vector<LinkWalk>& linkWalks);
    // The speech text of the spoken words, written over `laced`: each non-empty entry after its
    // bookmark.
    void writeBookmarked(const std::vector<std::u16string>& words, std::u16string& laced) const;
    bool isWebWord(const std::u16string& word) const;
    static bool replaceChars(std::u16string& word, WordListRules& rules);
    // Calls `use` with the rules of the unit pass that is running, or, outside one, with rules of
    // its own. (Not an optional held beside them: a rules object is large, and storage for one
    // made ready on every word cost more than the word's own rules.)
    template <typename Use>
    auto WithRules(Use use) const;
    // The characters that [webstarts] entries begin with, or [webends] entries end with: a word
    // whose own first (last) character is not among them matches none of the list, which spares
    // comparing every entry with nearly every word of a page. An empty entry matches any word.
    struct WebAffixChars {
        bool any = false;
        std::u16string chars;
        bool mayMatch(char16_t lowered) const {
            return any || chars.find(lowered) != std::u16string::npos;
        }
    };
    enum class WebAffix { Start, End };
    static WebAffixChars AffixChars(const std::vector<std::u16string>& entries, WebAffix which);
    std::u16string webTrimmed(std::u16string word) const;

    std::vector<std::u16string> m_rawWords;
    std::vector<std::u16string> m_spokenWords;
    std::vector<std::uint8_t> m_linkFlags;
    std::vector<std::uint8_t> m_breakFlags;
    std::vector<std::u16string> m_pageWords;
    bool m_built = false;
    std::u16string m_pauseTag;
    std::u16string m_bookmarkPrefix{kDefaultBookmarkPrefix};
    std::u16string m_bookmarkSuffix{kDefaultBookmarkSuffix};
    std::u16string m_unitHtml;
    std::u16string m_unitText;
    long m_firstBookmark = 1;
    const qlPrefsClass* m_prefs = nullptr;
    qlRangeHelperClass m_helper;
    std::vector<long> m_spans;
    std::vector<std::u16string> m_webStarts;
    std::vector<std::u16string> m_webEnds;
    WebAffixChars m_webStartFirsts;
    WebAffixChars m_webEndLasts;
    qlHtmlOpsClass m_htmlOps;
    // The rules of the unit pass that is running (buildFromRange, getLacedText), or null.
    WordListRules* m_rules = nullptr;
};

}  // namespace vl::htmlctrl
