// The speech text of a unit: qlRangerClass::getLacedText and the word arrays it leaves.
#include <algorithm>
#include <charconv>
#include <string>

#include "htmlctrl/qlDebugLogClass.h"
#include "htmlctrl/qlPhoneNumParseClass.h"
#include "htmlctrl/qlRangerClass.h"
#include "htmlctrl/speech_markup.h"
#include "htmlctrl/word_list_rules.h"
#include "platform/base/text.h"

namespace vl::htmlctrl {
namespace {

// The number in decimal, as std::to_string writes it, appended at once (no string made for it).
void AppendDecimal(std::u16string& out, long number) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    char16_t wide[sizeof digits];
    std::copy(digits, end, wide);
    out.append(wide, std::size_t(end - digits));
}

bool Inside(long index, std::size_t size) {
    return index >= 0 && std::size_t(index) < size;
}

// The join pass, written over `words` and `links` (the link flags of the units on the way in,
// of the joined entries on the way out): one entry per unit. A unit that ends with a blank or
// before a break ends its spoken word; the units before it with neither join it. The joined word
// stands at the index of its first unit, each further unit leaves an empty placeholder, and it is
// a link when any of its units began one. The entries' strings are written in place, so that an
// object that has made a speech text before keeps their memory rather than taking every word's
// anew.
void JoinWordUnits(const std::vector<std::u16string>& units,
                   const std::vector<std::uint8_t>& breaks, bool blankAfterEveryWord,
                   std::vector<std::u16string>& words, std::vector<std::uint8_t>& links) {
    const std::size_t count = units.size();
    words.resize(count);
    links.resize(count);
    std::size_t first = 0;  // the first unit of the word being joined
    bool joining = false, anyLink = false;
    for (std::size_t i = 0; i < count; ++i) {
        const std::u16string& unit = units[i];
        const std::uint8_t link = links[i];  // read before the entry's flag is written
        const bool addBlank = blankAfterEveryWord && (unit.empty() || unit.back() != u' ');
        const bool endsWord = addBlank || (!unit.empty() && unit.back() == u' ') || breaks[i] == 1;
        if (joining) {
            words[i].clear();
            links[i] = 0;
            words[first] += unit;
        } else {
            first = i;
            words[i].assign(unit);
        }
        if (addBlank) words[first] += u' ';
        if (endsWord) {
            links[first] = anyLink ? 1 : link;
            joining = anyLink = false;
        } else {
            anyLink = anyLink || link != 0;
            joining = true;
        }
    }
    trace(u"Parsed all words");
    if (joining) links[first] = anyLink ? 1 : 0;
}

// The units of the spoken word at `i`: itself and the placeholders after it.
std::size_t UnitsOfWordAt(const std::vector<std::u16string>& words, std::size_t i) {
    std::size_t span = 1;
    while (i + span < words.size() && words[i + span].empty())
        ++span;
    return span;
}

}  // namespace

bool qlRangerClass::getLacedText(std::u16string& out, bool blankAfterEveryWord) {
    trace(u"qlRangerClass::getLacedText - enter");
    if (!m_built) {
        out.clear();
        traceExit(u"qlRangerClass::getLacedText - exit: no range");
        return false;
    }
    WordListRules rules(prefs());
    const RulesInUse inUse(m_rules, rules);
    const std::size_t count = m_rawWords.size();
    m_spans.assign(count, 0);
    traceInt(u"Number of words", long(count));

    // The page words are the units joined; the spoken words start as their copy.
    JoinWordUnits(m_rawWords, m_breakFlags, blankAfterEveryWord, m_pageWords, m_linkFlags);
    trace(u"Checking hyperlinks");
    m_spokenWords.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::u16string& word = m_spokenWords[i];
        word.assign(m_pageWords[i]);
        if (word.empty()) continue;
        applyWebRule(word);
        replaceChars(word);
    }

    // Spans count the units of each word as joined, whatever the text rules made of it.
    trace(u"Checking multi-word words");
    for (std::size_t i = 0; i < m_pageWords.size(); ++i)
        if (!m_pageWords[i].empty()) m_spans[i] = long(UnitsOfWordAt(m_pageWords, i));
    trace(u"Finished checking multi-word words");

    qlPhoneNumParse().parseArray(m_spokenWords);

    trace(u"Building bookmarked string");
    writeBookmarked(m_spokenWords, out);
    traceText(u"Laced text", out);
    traceExit(u"qlRangerClass::getLacedText - exit");
    return true;
}

void qlRangerClass::writeBookmarked(const std::vector<std::u16string>& words,
                                    std::u16string& laced) const {
    // Room for all of it at once: a page's text grown a word at a time is copied over and over.
    const std::size_t perWord =
        m_bookmarkPrefix.size() + m_bookmarkSuffix.size() + m_pauseTag.size() + 2 + 11;
    std::size_t size = 0;
    for (const auto& word : words)
        if (!word.empty()) size += perWord + word.size() + word.size() / 4;
    laced.clear();
    laced.reserve(size);
    // What stands between the number and the word, and after the word, the same for every word.
    const std::u16string beforeWord = m_bookmarkSuffix + u' ';
    const std::u16string afterWord = u' ' + m_pauseTag;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const auto& word = words[i];
        if (word.empty()) continue;
        laced += m_bookmarkPrefix;
        AppendDecimal(laced, m_firstBookmark + long(i));
        laced += beforeWord;
        appendEscapedSpeechText(laced, word);
        laced += afterWord;
    }
}

bool qlRangerClass::getSpeechTextArrayEntry(long index, std::u16string& out) const {
    if (!Inside(index, m_spokenWords.size())) {
        out.clear();
        return false;
    }
    out = m_spokenWords[std::size_t(index)];
    return true;
}

long qlRangerClass::getSpeechTextLinkStart(long index) const {
    if (!Inside(index, m_spokenWords.size()) || !Inside(index, m_linkFlags.size())) return 0;
    return m_linkFlags[std::size_t(index)] & 1;
}

long qlRangerClass::getSpeechTextLinkEnd(long index) const {
    if (!Inside(index, m_spokenWords.size()) || !Inside(index, m_linkFlags.size())) return 0;
    return (m_linkFlags[std::size_t(index)] >> 1) & 1;
}

bool qlRangerClass::getOrigTextArrayEntry(long index, std::u16string& out) const {
    if (!Inside(index, m_pageWords.size())) {
        out.clear();
        return false;
    }
    out = m_pageWords[std::size_t(index)];
    return true;
}

long qlRangerClass::getWordSpan(long index) const {
    return Inside(index, m_spans.size()) ? m_spans[std::size_t(index)] : -1;
}

bool qlRangerClass::setPauseTag(std::u16string tag) {
    m_pauseTag = std::move(tag);
    return true;
}

bool qlRangerClass::setBookmarkPrefix(std::u16string prefix) {
    m_bookmarkPrefix = std::move(prefix);
    return true;
}

bool qlRangerClass::setBookmarkSuffix(std::u16string suffix) {
    m_bookmarkSuffix = std::move(suffix);
    return true;
}

bool qlRangerClass::setFirstBookmark(long first) {
    m_firstBookmark = first;
    return true;
}

}  // namespace vl::htmlctrl
