// qlAdjustClass: the boundaries of the next or previous unit when reading goes on sentence by
// sentence. From the position next to the unit just read, the range grows by the page's
// sentence unit, is joined over abbreviations ([exceptions]) and is then walked word by word
// until a paragraph mark ([paragraphs]), a list item ([listitems]: the unit becomes the whole
// item) or a form field ([inputs], with [contread] forms on) ends it. Blank words and
// characters are trimmed where a unit ends.
//
// Ranges are the caller's and are changed in place; failures answer false after their trace.
#pragma once

#include <string_view>
#include <vector>

#include "htmlctrl/document_types.h"
#include "htmlctrl/qlHtmlOpsClass.h"
#include "htmlctrl/qlPrefsClass.h"
#include "htmlctrl/qlRangeHelperClass.h"
#include "htmlctrl/qlTagRulesClass.h"

namespace vl::htmlctrl {

class qlAdjustClass {
public:
    bool setPrefs(const qlPrefsClass* prefs);

    // The range begins where the next unit is to begin; it becomes that unit.
    bool adjustRight(const RangePtr& range) const;
    // The range ends where the previous unit is to end; its start moves back to that unit's.
    bool adjustLeft(const RangePtr& range) const;
    bool fixSentenceEnd(const RangePtr& range) const;
    bool fixSentenceStart(const RangePtr& range) const;
    // The range covers at least `wordCount` words from its start (a blank last word dropped).
    bool extendToWordCount(const RangePtr& range, long wordCount) const;
    // The range's start moves back to the start of its first word (a blank first word skipped).
    bool snapStartToWord(const RangePtr& range, long wordCount) const;

    bool trimLastBlankWord(const RangePtr& range) const;
    bool trimLastBlankChar(const RangePtr& range) const;
    bool skipLeadingBlankWord(const RangePtr& range) const;
    bool trimTrailingBlankWords(const RangePtr& range) const;
    bool trimTrailingBlankChars(const RangePtr& range) const;
    bool skipLeadingBlankWords(const RangePtr& range) const;
    // The range's text, right-trimmed, is empty.
    bool isBlankRange(const RangePtr& range) const;

private:
    const qlPrefsClass& prefs() const { return qlPrefsClass::orNone(m_prefs); }
    bool hasMarks(const RangePtr& range) const {
        return m_htmlOps.rangeHasParagraphMarks(range, false);
    }
    // The same after one step of a walk from `before`, which holds none.
    bool stepHasMarks(const RangePtr& range, const RangePtr& before,
                      qlHtmlOpsClass::Grows grows) const {
        return m_htmlOps.stepHasParagraphMarks(range, before, grows, false);
    }
    // Makes the range cover the list item's text; false when the page refuses.
    bool takeListItem(const RangePtr& range, const RangePtr& probe, const ElementPtr& item) const;
    // The same ends as `other`.
    bool becomes(const RangePtr& range, const RangePtr& other) const;

    // The steps of adjustRight, in order.
    // The end moves on by a sentence, joined over abbreviations; true when the range then holds
    // a paragraph mark and must be adjusted.
    bool growBySentence(const RangePtr& range) const;
    // A unit that starts in a list item (the probe's parent or one of its ancestors) is the
    // whole item.
    enum class ListItem { None, Taken, Refused };
    ListItem takeEnclosingListItem(const RangePtr& range, const RangePtr& probe) const;
    std::vector<ElementPtr> listAncestors(const ElementPtr& parent) const;
    ListItem takeListItemTraced(const RangePtr& range, const RangePtr& probe,
                                const ElementPtr& item, std::u16string_view taken) const;
    // The end moves word by word up to the word that brings a paragraph mark, or to the page's
    // end; `lastGood` ends where the range ended before that word.
    enum class ParagraphWalk { Failed, PageEnd, Mark };
    ParagraphWalk extendToParagraphMark(const RangePtr& range, RangePtr& lastGood) const;
    // The end moves back out of the paragraph mark; false when it cannot move.
    bool endBeforeParagraphMark(const RangePtr& range) const;

    const qlPrefsClass* m_prefs = nullptr;
    qlHtmlOpsClass m_htmlOps;
    qlRangeHelperClass m_helper;
    qlTagRulesClass m_tagRules;
};

}  // namespace vl::htmlctrl
