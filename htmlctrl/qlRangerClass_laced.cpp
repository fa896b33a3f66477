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

    // The join pass over the word units.
    Joined joined;
    std::u16string accumulated;
    std::size_t accumulatedCount = 0;
    bool joinOpen = false, anyLink = false;
    for (std::size_t i = 0; i < count; ++i) {
        std::u16string w = m_rawWords[i];
        if (blankAfterEveryWord && (w.empty() || w.back() != u' ')) w += u' ';
        const bool endsWord = (!w.empty() && w.back() == u' ') || m_breakFlags[i] == 1;
        if (endsWord && !joinOpen) {
            joined.add(std::move(w), m_linkFlags[i], 0);
        } else if (endsWord) {
            accumulated += w;
            joined.add(std::move(accumulated), anyLink ? 1 : m_linkFlags[i], accumulatedCount);
            accumulated.clear();
            accumulatedCount = 0;
            anyLink = joinOpen = false;
        } else {
            anyLink = anyLink || m_linkFlags[i] != 0;
            accumulated += w;
            ++accumulatedCount;
            if (i + 1 != count) joinOpen = true;
        }
    }
    trace(u"Parsed all words");
    if (joinOpen)
        joined.add(std::move(accumulated), anyLink ? 1 : 0, accumulatedCount - 1);
    else if (joined.words.size() < count)
        joined.add(std::move(accumulated), m_linkFlags[count - 1] != 0 ? 1 : 0, 0);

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
    for (std::size_t i = 0; i < m_pageWords.size(); ++i) {
        if (m_pageWords[i].empty()) continue;
        std::size_t span = 1;
        while (i + span < m_pageWords.size() && m_pageWords[i + span].empty())
            ++span;
        m_spans[i] = long(span);
    }
    trace(u"Finished checking multi-word words");

    m_spokenWords.clear();
    qlPhoneNumParse().parseArray(joined.words);

    trace(u"Building bookmarked string");
    m_spokenWords = joined.words;
    std::u16string laced;
    for (std::size_t i = 0; i < joined.words.size(); ++i) {
        const auto& word = joined.words[i];
        if (word.empty()) continue;
        laced += m_bookmarkPrefix;
        AppendDecimal(laced, m_firstBookmark + long(i));
        laced += m_bookmarkSuffix;
        laced += u' ';
        laced += escapeSpeechText(word);
        laced += u' ';
        laced += m_pauseTag;
    }
    out = std::move(laced);
    traceText(u"Laced text", out);
    traceExit(u"qlRangerClass::getLacedText - exit");
    return true;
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
