// The speech text of a unit: qlRangerClass::getLacedText and the word arrays it leaves.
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

// The number in decimal, as std::to_string writes it.
void AppendDecimal(std::u16string& out, long number) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out.append(digits, end);
}

bool Inside(long index, std::size_t size) {
    return index >= 0 && std::size_t(index) < size;
}

// Word units joined into spoken words: one entry per unit, each further unit of a joined word
// an empty placeholder after it.
struct Joined {
    std::vector<std::u16string> words;
    std::vector<std::uint8_t> links;

    void add(std::u16string word, std::uint8_t link, std::size_t placeholders) {
        words.push_back(std::move(word));
        links.push_back(link);
        words.resize(words.size() + placeholders);
        links.resize(links.size() + placeholders, 0);
    }
};

// The join pass: a unit that ends with a blank or before a break ends its spoken word; the
// units before it with neither join it. A joined word is a link when any of its units began one.
Joined JoinWordUnits(const std::vector<std::u16string>& units,
                     const std::vector<std::uint8_t>& breaks,
                     const std::vector<std::uint8_t>& links, bool blankAfterEveryWord) {
    const std::size_t count = units.size();
    Joined joined;
    joined.words.reserve(count);  // one entry per unit: grown, a page's words would move again
    joined.links.reserve(count);  // and again
    std::u16string accumulated;
    std::size_t accumulatedCount = 0;
    bool joinOpen = false, anyLink = false;
    for (std::size_t i = 0; i < count; ++i) {
        std::u16string w = units[i];
        if (blankAfterEveryWord && (w.empty() || w.back() != u' ')) w += u' ';
        const bool endsWord = (!w.empty() && w.back() == u' ') || breaks[i] == 1;
        if (endsWord && !joinOpen) {
            joined.add(std::move(w), links[i], 0);
        } else if (endsWord) {
            accumulated += w;
            joined.add(std::move(accumulated), anyLink ? 1 : links[i], accumulatedCount);
            accumulated.clear();
            accumulatedCount = 0;
            anyLink = joinOpen = false;
        } else {
            anyLink = anyLink || links[i] != 0;
            accumulated += w;
            ++accumulatedCount;
            if (i + 1 != count) joinOpen = true;
        }
    }
    trace(u"Parsed all words");
    if (joinOpen)
        joined.add(std::move(accumulated), anyLink ? 1 : 0, accumulatedCount - 1);
    else if (joined.words.size() < count)
        joined.add(std::move(accumulated), links[count - 1] != 0 ? 1 : 0, 0);
    return joined;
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

    Joined joined = JoinWordUnits(m_rawWords, m_breakFlags, m_linkFlags, blankAfterEveryWord);
    trace(u"Checking hyperlinks");
    m_linkFlags = joined.links;
    m_pageWords = joined.words;
    for (auto& word : joined.words) {
        if (word.empty()) continue;
        applyWebRule(word);
        replaceChars(word);
    }

    // Spans count the units of each word as joined, whatever the text rules made of it.
    trace(u"Checking multi-word words");
    for (std::size_t i = 0; i < m_pageWords.size(); ++i)
        if (!m_pageWords[i].empty()) m_spans[i] = long(UnitsOfWordAt(m_pageWords, i));
    trace(u"Finished checking multi-word words");

    m_spokenWords.clear();
    qlPhoneNumParse().parseArray(joined.words);

    trace(u"Building bookmarked string");
    out = bookmarked(joined.words);
    m_spokenWords = std::move(joined.words);
    traceText(u"Laced text", out);
    traceExit(u"qlRangerClass::getLacedText - exit");
    return true;
}

std::u16string qlRangerClass::bookmarked(const std::vector<std::u16string>& words) const {
    // Room for all of it at once: a page's text grown a word at a time is copied over and over.
    const std::size_t perWord =
        m_bookmarkPrefix.size() + m_bookmarkSuffix.size() + m_pauseTag.size() + 2 + 11;
    std::size_t size = 0;
    for (const auto& word : words)
        if (!word.empty()) size += perWord + word.size() + word.size() / 4;
    std::u16string laced;
    laced.reserve(size);
    for (std::size_t i = 0; i < words.size(); ++i) {
        const auto& word = words[i];
        if (word.empty()) continue;
        laced += m_bookmarkPrefix;
        AppendDecimal(laced, m_firstBookmark + long(i));
        laced += m_bookmarkSuffix;
        laced += u' ';
        laced += escapeSpeechText(word);
        laced += u' ';
        laced += m_pauseTag;
    }
    return laced;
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
