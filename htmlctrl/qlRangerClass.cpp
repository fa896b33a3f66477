// The word list of a unit: qlRangerClass::buildFromRange and its hyperlink test.
#include "htmlctrl/qlRangerClass.h"
#include "htmlctrl/contained.h"
#include "htmlctrl/qlDebugLogClass.h"
#include "htmlctrl/qlSwitchesClass.h"
#include "htmlctrl/string_functions.h"
#include "platform/base/text.h"

namespace vl::htmlctrl {
namespace {

// The element and its ancestors examined for a link around a word's first character.
constexpr int kLinkWalk = 31;

}  // namespace

bool qlRangerClass::setPrefs(const qlPrefsClass* prefs) {
    m_prefs = prefs;
    m_htmlOps.setPrefs(prefs);
    this->prefs().getList(u"webstarts", m_webStarts);
    this->prefs().getList(u"webends", m_webEnds);
    return true;
}

bool qlRangerClass::getRangeText(std::u16string& out) const {
    out = m_built ? m_unitText : u"";
    return m_built;
}

bool qlRangerClass::beginsHyperlink(const RangePtr& word, bool first) const {
    if (!qlBuildOptions().hyperlinks()) return false;
    RangePtr probe;
    ElementPtr element;
    if (!m_helper.duplicateRange(word, probe) || !m_helper.collapseRange(probe, 1) ||
        !m_helper.moveRangeEndByChar(probe, 1) || !m_helper.getRangeParent(probe, element))
        return false;
    for (int examined = 0; element && examined < kLinkWalk; ++examined) {
        std::u16string tag;
        if (m_helper.getTag(element, tag) && prefs().isListed(tag, u"hyperlinks")) {
            RangePtr link;
            long order = 1;
            if (m_helper.duplicateRange(word, link) &&
                Contained(false, [&] { return link->moveToElementText(*element); })) {
                if (m_helper.compareRangeEndPoints(word, link, u"StartToStart", order) &&
                    order == 0)
                    return true;
                if (first && m_helper.compareRangeEndPoints(word, link, u"StartToEnd", order) &&
                    order == -1)
                    return true;
            }
        }
        ElementPtr parent;
        if (!m_helper.getElementParent(element, parent)) return false;
        element = std::move(parent);
    }
    return false;
}

bool qlRangerClass::buildFromRange(const RangePtr& range) {
    trace(u"qlRangerClass::buildFromRange - enter");
    m_built = false;
    if (!m_helper.getHtml(range, m_unitHtml)) {
        traceExitError(u"qlRangerClass::buildFromRange - getHtml failed");
        return false;
    }
    if (!m_helper.getText(range, m_unitText)) {
        traceExitError(u"qlRangerClass::buildFromRange -  getText failed");
        return false;
    }
    RangePtr cursor;
    if (!m_helper.duplicateRange(range, cursor)) {
        traceExitError(u"qlRangerClass::buildFromRange -  duplicate failed");
        return false;
    }
    if (!m_helper.collapseRange(cursor, 1)) {
        traceExitError(u"qlRangerClass::buildFromRange -  collapse failed");
        return false;
    }
    m_rawWords.clear();
    m_linkFlags.clear();
    m_breakFlags.clear();

    bool checkLinks = true;
    long threshold = 0;
    prefs().getInt(u"hyperlinkconfig", u"threshold", threshold);
    if (threshold != 0) {
        std::u16string text;
        m_helper.getText(range, text);
        if (long(text.size()) > threshold) {
            checkLinks = false;
            trace(u"qlRangerClass::buildFromRange - greater than threshold, no check");
        }
    }
    std::u16string dopron;
    prefs().getString(u"proncontrol", u"dopron", dopron);
    const bool pagePronunciations = text::EqualsNoCase(dopron, u"yes");

    trace(u"qlRangerClass::buildFromRange - pre-pron");
    for (;;) {
        long moved = 0;
        if (!Contained(false,
                       [&] {
                           moved = cursor->moveEnd(u"word", 1).value_or(0);
                           return true;
                       }) ||
            moved != 1)
            break;
        std::u16string word;
        if (!m_helper.getText(cursor, word)) {
            traceExitError(u"qlRangerClass::buildFromRange -  getText failed (2)");
            return false;
        }

        // What follows the word: one character more, then back by what was moved.
        std::u16string aheadText, aheadHtml;
        long ahead = 0;
        Contained(false, [&] {
            ahead = cursor->moveEnd(u"character", 1).value_or(0);
            return true;
        });
        m_helper.getText(cursor, aheadText);
        m_helper.getHtml(cursor, aheadHtml);
        if (ahead != 0) m_helper.moveRangeEndByChar(cursor, -ahead);
        const bool breakAfter = prefs().anyCharListed(u"whitespace", aheadText) ||
                                m_htmlOps.hasParagraphMarks(aheadHtml, false);
        m_breakFlags.push_back(breakAfter ? 1 : 0);

        if (pagePronunciations) {
            std::u16string pron;
            if (m_htmlOps.getPronAttribute(cursor, pron)) word = std::move(pron);
        }
        const bool link = checkLinks && beginsHyperlink(cursor, m_rawWords.empty());
        m_rawWords.push_back(std::move(word));
        m_linkFlags.push_back(link ? 1 : 0);

        bool stepped = false;
        long order = 1;  // an end point that cannot be compared ends the walk
        const bool ok = Contained(false, [&] {
            stepped = cursor->move(u"word", 1).value_or(0) == 1;
            const auto compared = cursor->compareEndPoints(u"EndToEnd", *range);
            if (compared) order = *compared;
            return true;
        });
        if (!ok) {
            traceExitError(u"qlRangerClass::buildFromRange - a step raised an error");
            return false;
        }
        if (!stepped) traceExitError(u"BuildfromRange: failed moving to next word");
        if (!stepped || order >= 0) break;
    }
    trace(u"qlRangerClass::buildFromRange - post-pron");
    if (!m_rawWords.empty() && trimRightBlanks(m_rawWords.back()).empty()) m_rawWords.pop_back();
    m_built = true;
    trace(u"qlRangerClass::buildFromRange - exit");
    return true;
}

}  // namespace vl::htmlctrl
