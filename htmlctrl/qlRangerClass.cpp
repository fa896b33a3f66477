// The word list of a unit: qlRangerClass::buildFromRange and its hyperlink test.
#include "htmlctrl/qlRangerClass.h"

#include <algorithm>

#include "htmlctrl/contained.h"
#include "htmlctrl/qlDebugLogClass.h"
#include "htmlctrl/qlSwitchesClass.h"
#include "htmlctrl/string_functions.h"
#include "htmlctrl/word_list_rules.h"
#include "platform/base/text.h"

namespace vl::htmlctrl {
namespace {

// The element and its ancestors examined for a link around a word's first character.
constexpr int kLinkWalk = 31;

// What follows the word ends it: a [whitespace] character or a [paragraphs] mark in the word
// and one character more (the end moved on and back by what was moved).
bool BreakFollows(const qlRangeHelperClass& helper, const RangePtr& cursor, WordListRules& rules) {
    long ahead = 0;
    Contained(false, [&] {
        ahead = cursor->moveEnd(u"character", 1).value_or(0);
        return true;
    });
    bool breaks = rules.anyWhitespace(helper.getText(cursor).value_or(u""));
    if (!breaks)  // the markup is read only when the text does not decide
        breaks = rules.hasParagraphMarks(helper.getHtml(cursor).value_or(u""));
    if (ahead != 0) helper.moveRangeEndByChar(cursor, -ahead);
    return breaks;
}

// The cursor, collapsed at a word's start, grows over that word; false at the unit's or the
// page's end.
bool CoverNextWord(const RangePtr& cursor) {
    long moved = 0;
    return Contained(false,
                     [&] {
                         moved = cursor->moveEnd(u"word", 1).value_or(0);
                         return true;
                     }) &&
           moved == 1;
}

enum class WordStep { Next, Last, Raised };

// The cursor moves on to the next word; the word just read was the last when the cursor cannot
// move or has reached the range's end (an end point that cannot be compared ends the walk too).
WordStep StepToNextWord(const RangePtr& cursor, const RangePtr& range) {
    bool stepped = false;
    long order = 1;
    const bool ok = Contained(false, [&] {
        stepped = cursor->move(u"word", 1).value_or(0) == 1;
        const auto compared = cursor->compareEndPoints(u"EndToEnd", *range);
        if (compared) order = *compared;
        return true;
    });
    if (!ok) {
        traceExitError(u"qlRangerClass::buildFromRange - a step raised an error");
        return WordStep::Raised;
    }
    if (!stepped) traceExitError(u"BuildfromRange: failed moving to next word");
    return !stepped || order >= 0 ? WordStep::Last : WordStep::Next;
}

}  // namespace

bool qlRangerClass::setPrefs(const qlPrefsClass* prefs) {
    m_prefs = prefs;
    m_htmlOps.setPrefs(prefs);
    this->prefs().getList(u"webstarts", m_webStarts);
    this->prefs().getList(u"webends", m_webEnds);
    // Compared without case with every spoken word: lower-cased once.
    for (auto* list : {&m_webStarts, &m_webEnds})
        for (auto& entry : *list)
            entry = text::Lower(entry);
    m_webStartFirsts = AffixChars(m_webStarts, WebAffix::Start);
    m_webEndLasts = AffixChars(m_webEnds, WebAffix::End);
    return true;
}

bool qlRangerClass::getRangeText(std::u16string& out) const {
    out = m_built ? m_unitText : u"";
    return m_built;
}

struct qlRangerClass::LinkWalk {
    ElementPtr start;
    std::vector<ElementPtr> links;  // nearest first
};

bool qlRangerClass::beginsHyperlink(const RangePtr& word, const RangePtr& start, bool first,
                                    std::vector<LinkWalk>& walks) const {
    // The element around the word's first character.
    if (!m_helper.moveRangeEndByChar(start, 1)) return false;
    ElementPtr element = m_helper.getRangeParent(start);
    if (!element) return false;
    // The words of one element share its ancestors: the walk up is made once per element (the
    // few most recent are kept, for words that alternate between an element and its children).
    constexpr std::size_t kWalksKept = 8;
    auto walk = std::find_if(walks.begin(), walks.end(),
                             [&](const LinkWalk& w) { return w.start->sameAs(*element); });
    if (walk == walks.end()) {
        if (walks.size() == kWalksKept) walks.erase(walks.begin());
        walks.push_back({element, {}});
        walk = walks.end() - 1;
        for (int examined = 0; element && examined < kLinkWalk; ++examined) {
            const auto tag = m_helper.getTag(element);
            if (tag && m_rules->isHyperlinkTag(*tag)) walk->links.push_back(element);
            element = m_helper.getElementParent(element);  // null: nothing above is examined
        }
    }
    for (const ElementPtr& linkElement : walk->links) {
        const RangePtr link = m_helper.duplicateRange(word);
        if (link && Contained(false, [&] { return link->moveToElementText(*linkElement); })) {
            if (m_helper.compareRangeEndPoints(word, link, u"StartToStart") == 0) return true;
            if (first && m_helper.compareRangeEndPoints(word, link, u"StartToEnd") == -1)
                return true;
        }
    }
    return false;
}

bool qlRangerClass::buildFromRange(const RangePtr& range) {
    trace(u"qlRangerClass::buildFromRange - enter");
    m_built = false;
    if (!readUnitTexts(range)) return false;
    WordListRules rules(prefs());
    const RulesInUse inUse(m_rules, rules);
    std::vector<LinkWalk> linkWalks;
    const RangePtr cursor = firstWordCursor(range);
    if (!cursor) return false;
    m_rawWords.clear();
    m_linkFlags.clear();
    m_breakFlags.clear();
    // A word unit holds one character at least and most hold several: room for a word every
    // four characters of the unit's text spares a page's list being moved as it grows (and
    // memory that is reserved but never written costs nothing).
    const std::size_t expectedWords = m_unitText.size() / 4 + 1;
    m_rawWords.reserve(expectedWords);
    m_linkFlags.reserve(expectedWords);
    m_breakFlags.reserve(expectedWords);
    const WordReading reading = wordReading(range);

    trace(u"qlRangerClass::buildFromRange - pre-pron");
    for (;;) {
        if (!CoverNextWord(cursor)) break;
        if (!addWord(cursor, reading, rules, linkWalks)) return false;
        const WordStep step = StepToNextWord(cursor, range);
        if (step == WordStep::Raised) return false;
        if (step == WordStep::Last) break;
    }
    trace(u"qlRangerClass::buildFromRange - post-pron");
    if (!m_rawWords.empty() && trimRightBlanks(m_rawWords.back()).empty()) m_rawWords.pop_back();
    m_built = true;
    trace(u"qlRangerClass::buildFromRange - exit");
    return true;
}

bool qlRangerClass::readUnitTexts(const RangePtr& range) {
    // A failed read leaves the unit's html or text empty. What is read is moved in, not copied:
    // a page's html and text are megabytes.
    auto html = m_helper.getHtml(range);
    m_unitHtml = html ? std::move(*html) : std::u16string();
    if (!html) {
        traceExitError(u"qlRangerClass::buildFromRange - getHtml failed");
        return false;
    }
    auto text = m_helper.getText(range);
    m_unitText = text ? std::move(*text) : std::u16string();
    if (!text) {
        traceExitError(u"qlRangerClass::buildFromRange -  getText failed");
        return false;
    }
    return true;
}

RangePtr qlRangerClass::firstWordCursor(const RangePtr& range) const {
    const RangePtr cursor = m_helper.duplicateRange(range);
    if (!cursor) {
        traceExitError(u"qlRangerClass::buildFromRange -  duplicate failed");
        return nullptr;
    }
    if (!m_helper.collapseRange(cursor, 1)) {
        traceExitError(u"qlRangerClass::buildFromRange -  collapse failed");
        return nullptr;
    }
    return cursor;
}

qlRangerClass::WordReading qlRangerClass::wordReading(const RangePtr& range) const {
    bool checkLinks = true;
    long threshold = 0;
    prefs().getInt(u"hyperlinkconfig", u"threshold", threshold);
    if (threshold != 0) {
        if (long(m_helper.getText(range).value_or(u"").size()) > threshold) {
            checkLinks = false;
            trace(u"qlRangerClass::buildFromRange - greater than threshold, no check");
        }
    }
    std::u16string dopron;
    prefs().getString(u"proncontrol", u"dopron", dopron);
    return {.pagePronunciations = text::EqualsNoCase(dopron, u"yes"),
            .links = checkLinks && qlBuildOptions().hyperlinks()};
}

bool qlRangerClass::addWord(const RangePtr& cursor, WordReading reading, WordListRules& rules,
                            std::vector<LinkWalk>& linkWalks) {
    auto read = m_helper.getText(cursor);
    if (!read) {
        traceExitError(u"qlRangerClass::buildFromRange -  getText failed (2)");
        return false;
    }
    std::u16string word = std::move(*read);

    // The word's start, where its page pronunciation and its link are read.
    RangePtr start;
    if (reading.pagePronunciations || reading.links) start = m_helper.duplicateRange(cursor);
    const bool atStart = start && m_helper.collapseRange(start, 1);
    if (reading.pagePronunciations && atStart) {
        std::u16string pron;
        if (m_htmlOps.getPronAttributeAt(start, pron)) word = std::move(pron);
    }
    // Whether a break follows matters only to a word without a blank at its end: one with a
    // blank ends its spoken word anyway (getLacedText), so what follows it is not read.
    const bool endsWithBlank = !word.empty() && word.back() == u' ';
    m_breakFlags.push_back(!endsWithBlank && BreakFollows(m_helper, cursor, rules) ? 1 : 0);
    const bool link =
        reading.links && atStart && beginsHyperlink(cursor, start, m_rawWords.empty(), linkWalks);
    m_rawWords.push_back(std::move(word));
    m_linkFlags.push_back(link ? 1 : 0);
    return true;
}

}  // namespace vl::htmlctrl
