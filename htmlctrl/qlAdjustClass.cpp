/*
 * Moves the ends of a text range until it covers one unit to read, forwards in adjustRight and
 * backwards in adjustLeft. Both first try a whole sentence, joined over the exceptions, and keep
 * it when it holds no paragraph mark; otherwise they collapse the range to the side they started
 * from and regrow it word by word. Only the forward way looks for an enclosing list item before
 * that walk. Duplicates of the range serve as probes and as the last position known to be free of
 * marks, so a step can be tested and then undone.
 */
#include "htmlctrl/qlAdjustClass.h"

#include <string>
#include <vector>

#include "htmlctrl/contained.h"
#include "htmlctrl/qlDebugLogClass.h"
#include "htmlctrl/sentence_exceptions.h"
#include "htmlctrl/string_functions.h"

namespace vl::htmlctrl {
namespace {

// Ancestors above a list walk's first element that are examined.
constexpr int kMaxListAncestors = 32;

}  // namespace

// The paragraph mark tests and the form field tests run in these two members, so they get the same
// settings as this class. The pointer is only kept, not owned, and must outlive its use here.
bool qlAdjustClass::setPrefs(const qlPrefsClass* prefs) {
    m_prefs = prefs;
    m_htmlOps.setPrefs(prefs);
    m_tagRules.setPrefs(prefs);
    return true;
}

// The two ends are set one after the other. When the second move is refused, the range already has
// the new end with its old start, so after false it must not be taken as unchanged.
bool qlAdjustClass::becomes(const RangePtr& range, const RangePtr& other) const {
    return m_helper.setRangeEndPoint(range, u"EndToEnd", other) &&
           m_helper.setRangeEndPoint(range, u"StartToStart", other);
}

bool qlAdjustClass::takeListItem(const RangePtr& range, const RangePtr& probe,
                                 const ElementPtr& item) const {
    // The probe goes to the item first, so when the page refuses this move the caller's range is
    // still as it was.
    if (!Contained(false, [&] { return probe->moveToElementText(*item); })) return false;
    trace(u"moved range to element text");
    return becomes(range, probe);
}

bool qlAdjustClass::adjustRight(const RangePtr& range) const {
    trace(u"qlAdjustClass::adjustRight - enter");
    if (!growBySentence(range)) {
        traceExit(u"qlAdjustClass::adjustRight - no paragraph marks, range OK");
        return true;
    }

    trace(u"qlAdjustClass::adjustRight - need to adjust range");
    // The sentence is given up. Collapsing to the start (1) leaves an empty range where the unit
    // begins, and the later stages grow it from there.
    m_helper.collapseRange(range, 1);
    const RangePtr probe = m_helper.duplicateRange(range);
    if (!probe) {
        traceExitError(u"qlAdjustClass::adjustRight - duplicate failed");
        return false;
    }
    // Widened by one character, the probe holds the first character of the unit, so its parent is
    // the element in which the text begins.
    m_helper.moveRangeEndByChar(probe, 1);
    switch (takeEnclosingListItem(range, probe)) {
        case ListItem::Taken:
            return true;
        // Refused is kept apart from None: an item that was found but could not be taken ends the
        // adjustment with false, while no item at all goes on to the word walk.
        case ListItem::Refused:
            return false;
        case ListItem::None:
            break;
    }

    RangePtr lastGood;
    switch (extendToParagraphMark(range, lastGood)) {
        case ParagraphWalk::Failed:
            return false;
        // The unit runs to where the page stops and is kept whole; the form test and the trimming
        // below are not reached.
        case ParagraphWalk::PageEnd:
            traceExit(u"qlAdjustClass::adjustRight - broke because of error");
            return true;
        case ParagraphWalk::Mark:
            break;
    }

    trace(u"qlAdjustClass::adjustRight - checking for form tags in range");
    if (m_tagRules.rangeHasFormInputs(range)) {
        // When the very first word brought the mark, `lastGood` is still the empty range at the
        // start and the end falls back to it. After a longer walk the range already ends at
        // `lastGood`.
        m_helper.setRangeEndPoint(range, u"EndToEnd", lastGood);
        // Whole blank words go first; the character pass then takes off the blanks that the last
        // real word carries at its end.
        trimTrailingBlankWords(range);
        trimTrailingBlankChars(range);
        traceExit(u"qlAdjustClass::adjustRight - found form tags");
        return true;
    }
    if (!endBeforeParagraphMark(range)) return false;
    traceExit(u"qlAdjustClass::adjustRight - TRUE");
    return true;
}

bool qlAdjustClass::growBySentence(const RangePtr& range) const {
    traceText(u"qlAdjustClass::adjustRight - got html", m_helper.getHtml(range).value_or(u""));

    // The result of the move is not looked at. Whether the range needs more work is decided by the
    // mark test at the end alone.
    m_helper.moveRangeEndBySentence(range, 1);
    trace(u"qlAdjustClass::adjustRight - moved range end");
    fixSentenceEnd(range);
    trace(u"qlAdjustClass::adjustRight - after fixSentenceEnd");
    return hasMarks(range);
}

qlAdjustClass::ListItem qlAdjustClass::takeEnclosingListItem(const RangePtr& range,
                                                             const RangePtr& probe) const {
    trace(u"qlAdjustClass::adjustRight - checking for parent list elements");
    const ElementPtr parent = m_helper.getRangeParent(probe);
    if (parent) {
        trace(u"got range parent element");
        std::u16string tag = m_helper.getTag(parent).value_or(u"");
        traceText(u"got tag", tag);
        if (prefs().isListed(tag, u"listitems"))
            return takeListItemTraced(range, probe, parent, u"got list");
        const std::vector<ElementPtr> ancestors = listAncestors(parent);
        // The ancestors are ordered from the inside out, so with nested lists the nearest item is
        // taken and not the one around it.
        for (std::size_t i = 0; i < ancestors.size(); ++i) {
            traceInt(u"parent tag", long(i));
            trace(u"fetching tag");
            // A tag that cannot be read leaves the last one read, which is not a list item.
            if (auto read = m_helper.getTag(ancestors[i])) tag = std::move(*read);
            traceText(u"tag", tag);
            if (!prefs().isListed(tag, u"listitems")) continue;
            trace(u"is list item");
            return takeListItemTraced(range, probe, ancestors[i], u"got parent list tag");
        }
    }
    trace(u"qlAdjustClass::adjustRight - finished checking parent list elements");
    return ListItem::None;
}

std::vector<ElementPtr> qlAdjustClass::listAncestors(const ElementPtr& parent) const {
    trace(u"qlAdjustClass::adjustRight - starting list element iteration");
    std::vector<ElementPtr> ancestors;
    // `parent` itself is left out, because the caller has already tested it. The walk ends at the
    // top of the page or at the cap: with 40 elements above `parent`, the nearest 32 are returned
    // and the outer eight are not examined.
    for (ElementPtr at = parent; ancestors.size() < kMaxListAncestors;) {
        at = m_helper.getElementParent(at);
        if (!at) break;
        ancestors.push_back(at);
    }
    trace(u"qlAdjustClass::adjustRight - finished list element iteration");
    traceInt(u"parent tag count", long(ancestors.size()));
    return ancestors;
}

qlAdjustClass::ListItem qlAdjustClass::takeListItemTraced(const RangePtr& range,
                                                          const RangePtr& probe,
                                                          const ElementPtr& item,
                                                          std::u16string_view taken) const {
    if (!takeListItem(range, probe, item)) {
        traceExitError(u"qlAdjustClass::adjustRight - list item refused");
        return ListItem::Refused;
    }
    traceExit(std::u16string(u"qlAdjustClass::adjustRight - ") + std::u16string(taken));
    return ListItem::Taken;
}

qlAdjustClass::ParagraphWalk qlAdjustClass::extendToParagraphMark(const RangePtr& range,
                                                                  RangePtr& lastGood) const {
    // Set before the first step, so that the caller has a position to fall back on even when the
    // first word already brings a mark.
    lastGood = m_helper.duplicateRange(range);
    if (!m_helper.moveRangeEndByWord(range, 1)) {
        traceExitError(u"    qlAdjustClass::adjustRight(0) failed");
        return ParagraphWalk::Failed;
    }

    // Word by word up to the word that brings a paragraph mark; reaching the page's end, where
    // the end no longer moves, ends the walk too. The first word's markup is read whole, each
    // word after it by what it adds, so a step costs its word, not the sentence grown so far.
    trace(u"qlAdjustClass::adjustRight - checking for para breaks");
    // This full read also establishes what the loop relies on: from here on `range`, and with it
    // each new `lastGood`, holds no mark, so testing only the added word is enough.
    if (hasMarks(range)) {
        trace(u"qlAdjustClass::adjustRight - finished checking for para breaks");
        return ParagraphWalk::Mark;
    }
    ParagraphWalk answer = ParagraphWalk::Mark;
    for (;;) {
        lastGood = m_helper.duplicateRange(range);
        // A false answer here is a failure, not the page's end. The end of the page is recognised
        // further down, by an end point that has not moved.
        if (!m_helper.moveRangeEndByWord(range, 1, /*acceptAny=*/true)) {
            traceExitError(u"    qlAdjustClass::adjustRight failed");
            return ParagraphWalk::Failed;
        }
        if (stepHasMarks(range, lastGood, qlHtmlOpsClass::Grows::AtEnd)) {
            // Takes the step back, so the range ends before the word with the mark. If the third
            // word brings it, the range covers the first two again.
            becomes(range, lastGood);
            break;
        }
        if (m_helper.compareRangeEndPoints(range, lastGood, u"EndToEnd") == 0) {
            answer = ParagraphWalk::PageEnd;
            break;
        }
    }
    trace(u"qlAdjustClass::adjustRight - finished checking for para breaks");
    return answer;
}

// Gives characters back until the mark is out, then tests the border once more. Say the end is at
// character 8 and the mark shows once character 6 is included: the loop tries 7, 6 and 5 and stops
// at 5, and the step forward gives 6. The mark is back, so the end returns to 5, unless that loses
// visible text, in which case it stays at 6. A range that came in without a mark goes one back and
// one forward.
bool qlAdjustClass::endBeforeParagraphMark(const RangePtr& range) const {
    trace(u"qlAdjustClass::adjustRight - fixing range end");
    do {
        // Leaving on a refused move keeps the loop from running forever when the mark stays in the
        // range.
        if (!m_helper.moveRangeEndByChar(range, -1)) return false;
    } while (hasMarks(range));
    m_helper.moveRangeEndByChar(range, 1);
    trace(u"qlAdjustClass::adjustRight - finished fixing range end");

    // Read before the last step back, so that the comparison below can tell whether the character
    // given up was text or only markup. Keeping text counts for more than leaving out the mark.
    const std::u16string text = m_helper.getText(range).value_or(u"");
    if (hasMarks(range)) {
        trace(u"qlAdjustClass::adjustRight - final readjust");
        m_helper.moveRangeEndByChar(range, -1);
        if (m_helper.getText(range).value_or(u"") != text) m_helper.moveRangeEndByChar(range, 1);
    }
    return true;
}

bool qlAdjustClass::adjustLeft(const RangePtr& range) const {
    m_helper.getHtml(range);  // unused; kept so that the page sees the same calls
    m_helper.moveRangeStartBySentence(range, -1);
    fixSentenceStart(range);
    if (!hasMarks(range)) return true;

    // Collapsing to the end (0) keeps the point where the previous unit has to stop; words are
    // then added in front of it.
    m_helper.collapseRange(range, 0);
    RangePtr lastGood;
    // Set before the loop, so that leaving on the first pass still gives the form branch a valid
    // position.
    lastGood = m_helper.duplicateRange(range);
    // Word by word back to the word that brings a paragraph mark, each read by what it adds.
    for (bool first = true;; first = false) {
        RangePtr remembered;
        // The position before this pass's step, kept only to notice below that the start did not
        // move.
        remembered = m_helper.duplicateRange(range);
        // On the first pass there is no earlier clean range to compare with, so the range is read
        // whole. Later passes look only at the word added since `lastGood`.
        if (first ? hasMarks(range) : stepHasMarks(range, lastGood, qlHtmlOpsClass::Grows::AtStart))
            break;
        // Moved on only after the test found no mark, so `lastGood` stays clean. When the loop
        // ends, the range is one word longer than `lastGood` and still holds the mark, unlike in
        // the forward walk.
        lastGood = m_helper.duplicateRange(range);
        if (!m_helper.moveRangeStartByWord(range, -1, /*acceptAny=*/true)) {
            traceExitError(u"    qlAdjustClass::adjustLeft failed");
            return false;
        }
        if (m_helper.compareRangeEndPoints(range, remembered, u"StartToStart") == 0)
            return true;  // the start of the page
    }

    if (m_tagRules.rangeHasFormInputs(range)) {
        // Drops the word added last, going back to the start that was tested before it.
        m_helper.setRangeEndPoint(range, u"StartToStart", lastGood);
        trimTrailingBlankWords(range);
        trimTrailingBlankChars(range);
        return true;
    }
    // The start moves forward a character at a time until the mark is outside. One character back
    // is then tried and kept only when the mark does not return.
    while (hasMarks(range))
        if (!m_helper.moveRangeStartByChar(range, 1)) return false;
    if (m_helper.moveRangeStartByChar(range, -1) && hasMarks(range))
        m_helper.moveRangeStartByChar(range, 1);
    return true;
}

// The joining is done by sentence_exceptions::extendEnd. Apart from the settings, the helper and
// the range, it is given only the trace texts for its different outcomes.
bool qlAdjustClass::fixSentenceEnd(const RangePtr& range) const {
    trace(u"qlAdjustClass::fixSentenceEnd - enter");
    return sentence_exceptions::extendEnd(
        prefs(), m_helper, range,
        {.empty = u"qlAdjustClass::fixSentenceEnd - ini section empty",
         .duplicateFailed = u"qlAdjustClass::fixSentenceEnd - duplicate(1) failed",
         .getTextFailed = u"qlAdjustClass::fixSentenceEnd - getText(1) failed",
         .setEndPointFailed = u"qlAdjustClass::fixSentenceEnd - setEndPoint(1) failed",
         .exit = u"qlAdjustClass::fixSentenceEnd - exit"});
}

bool qlAdjustClass::fixSentenceStart(const RangePtr& range) const {
    return sentence_exceptions::extendStart(
        prefs(), m_helper, range,
        {.empty = u"qlAdjustClass::fixSentenceStart - ini section empty",
         .duplicateFailed = u"qlHtmlOpsClass::fixSentenceStart - duplicate(2) failed",
         .collapseFailed = u"qlHtmlOpsClass::fixSentenceStart - collapse(2) failed",
         .startOfDocument = u"qlHtmlOpsClass::fixSentenceStart - moveRangeStartByChar(2) failed",
         .getTextFailed = u"qlHtmlOpsClass::fixSentenceStart - getText(2) failed",
         .exit = u"qlAdjustClass::fixSentenceStart - exit"});
}

// Only ever lengthens the range before a blank last word is dropped. With `wordCount` 5, a range
// of two words grows to five, and to four when the fifth is blank; a range of eight is left alone.
// The answer is true even when a copy could not be made, so it does not tell whether anything
// changed.
bool qlAdjustClass::extendToWordCount(const RangePtr& range, long wordCount) const {
    const RangePtr words = m_helper.duplicateRange(range);
    if (!words || !m_helper.collapseRange(words, 1)) return true;
    m_helper.moveRangeEndByWord(words, wordCount);
    if (m_helper.compareRangeEndPoints(range, words, u"EndToEnd") != -1) return true;
    m_helper.setRangeEndPoint(range, u"EndToEnd", words);
    // A probe over the last word alone: the copy is collapsed to its end and its start moved back
    // by one word.
    const RangePtr last = m_helper.duplicateRange(words);
    if (last && m_helper.collapseRange(last, 0) && m_helper.moveRangeStartByWord(last, -1) &&
        isBlankRange(last))
        m_helper.moveRangeEndByWord(range, -1);
    return true;
}

bool qlAdjustClass::snapStartToWord(const RangePtr& range, long wordCount) const {
    const RangePtr words = m_helper.duplicateRange(range);
    if (!words || !m_helper.collapseRange(words, 1)) return true;
    // Expanding from the empty start position finds the word around it. For a range that begins at
    // the third letter of "hello", the word starts two characters earlier, and the range's start
    // moves back there. A start already on a word's beginning compares equal and nothing changes.
    m_helper.expandRange(words, u"word");
    m_helper.collapseRange(words, 1);
    m_helper.moveRangeEndByWord(words, wordCount);
    if (m_helper.compareRangeEndPoints(range, words, u"StartToStart") != 1) return true;
    m_helper.setRangeEndPoint(range, u"StartToStart", words);
    const RangePtr first = m_helper.duplicateRange(words);
    if (first && m_helper.collapseRange(first, 1) && m_helper.moveRangeEndByWord(first, 1) &&
        isBlankRange(first))
        m_helper.moveRangeStartByWord(range, 1);
    return true;
}

bool qlAdjustClass::isBlankRange(const RangePtr& range) const {
    const auto text = m_helper.getText(range);
    // Text that cannot be read does not count as blank, so the trimming stops there instead of
    // cutting off content it has not seen. An empty text does count as blank.
    return text && trimRightBlanks(*text).empty();
}

// Each trim step reports true only when it took something away, so that the repeating forms
// end even when the page refuses a move.
bool qlAdjustClass::trimLastBlankWord(const RangePtr& range) const {
    // The chain works on the copy up to the blank test, and the caller's range is touched only by
    // the last call. A failure in an earlier link leaves it unchanged.
    const RangePtr probe = m_helper.duplicateRange(range);
    return probe && m_helper.collapseRange(probe, 0) && m_helper.moveRangeStartByWord(probe, -1) &&
           isBlankRange(probe) && m_helper.moveRangeEndByWord(range, -1);
}

bool qlAdjustClass::trimLastBlankChar(const RangePtr& range) const {
    const RangePtr probe = m_helper.duplicateRange(range);
    return probe && m_helper.collapseRange(probe, 0) && m_helper.moveRangeStartByChar(probe, -1) &&
           isBlankRange(probe) && m_helper.moveRangeEndByChar(range, -1);
}

bool qlAdjustClass::skipLeadingBlankWord(const RangePtr& range) const {
    // The mirror of the trailing trim: the probe is collapsed to the start and grows forward, and
    // the range gives up its first word.
    const RangePtr probe = m_helper.duplicateRange(range);
    return probe && m_helper.collapseRange(probe, 1) && m_helper.moveRangeEndByWord(probe, 1) &&
           isBlankRange(probe) && m_helper.moveRangeStartByWord(range, 1);
}

bool qlAdjustClass::trimTrailingBlankWords(const RangePtr& range) const {
    // Ends at the first step that takes nothing away, be it a word with text or a refused move.
    // The answer is true in both cases.
    while (trimLastBlankWord(range)) {
    }
    return true;
}

bool qlAdjustClass::trimTrailingBlankChars(const RangePtr& range) const {
    while (trimLastBlankChar(range)) {
    }
    return true;
}

bool qlAdjustClass::skipLeadingBlankWords(const RangePtr& range) const {
    while (skipLeadingBlankWord(range)) {
    }
    return true;
}

}  // namespace vl::htmlctrl
