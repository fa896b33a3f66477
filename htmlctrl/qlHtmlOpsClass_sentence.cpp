// Sentence cleaning of qlHtmlOpsClass.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "htmlctrl/qlDebugLogClass.h"
#include "htmlctrl/qlHtmlOpsClass.h"
#include "htmlctrl/sentence_exceptions.h"
#include "htmlctrl/string_functions.h"
#include "platform/base/text.h"

namespace vl::htmlctrl {
namespace {

// The names of [preparagraphs] for line-end characters.
std::u16string PreParagraphMark(const std::u16string& lowerEntry) {
    // Only a whole entry is translated: "lf" becomes one line feed, while an entry such as "<br"
    // comes back unchanged and is searched for literally. The names are lower case, so the entry
    // must be lowered before the call.
    static const struct {
        std::u16string_view name, mark;
    } kNames[] = {{u"cr", u"\r"},
                  {u"crcr", u"\r\r"},
                  {u"lf", u"\n"},
                  {u"lflf", u"\n\n"},
                  {u"crlf", u"\r\n"},
                  {u"lfcr", u"\n\r"},
                  {u"crlfcrlf", u"\r\n\r\n"},
                  {u"lfcrlfcr", u"\n\r\n\r"}};
    for (const auto& n : kNames)
        if (lowerEntry == n.name) return std::u16string(n.mark);
    return lowerEntry;
}

// Whether any of the marks occurs in the markup, found in one pass over it: each place where a
// mark's first character stands is tried with the marks that begin with it. (A pass for each of
// html.ini's forty marks over a long sentence's markup, hundreds of kilobytes, left the
// processor's caches each time.)
bool AnyEntryIn(std::u16string_view lowerHtml, const std::vector<std::u16string>& marks) {
    std::u16string firsts;
    for (const auto& mark : marks) {
        // An empty mark counts as found even in empty markup. Returning here also keeps empty
        // marks away from the front() calls in the search below.
        if (mark.empty()) return true;  // found anywhere
        // Each first character is kept once: "<p", "<br" and "</p" leave just "<" to look for.
        // With no marks at all this stays empty, the search finds no place and the answer is
        // false.
        if (firsts.find(mark.front()) == std::u16string::npos) firsts += mark.front();
    }
    // The search resumes one character after the last place tried, not after a whole mark, so a
    // mark that begins inside a failed candidate is still found.
    for (auto at = lowerHtml.find_first_of(firsts); at != std::u16string_view::npos;
         at = lowerHtml.find_first_of(firsts, at + 1)) {
        const std::u16string_view rest = lowerHtml.substr(at);
        for (const auto& mark : marks)
            if (mark.front() == rest.front() && rest.starts_with(mark)) return true;
    }
    return false;
}

// Whether every occurrence of the mark in a range's markup lies within one piece of it (a tag,
// a whole element, a character's text) wherever the range starts and ends. The markup holds '<'
// only inside tags (text writes it as "&lt;"), and a tag ends at its first '>' or beyond, so a
// mark that begins with '<' and has no '>' before its end stays inside the tag it begins in. A
// line end is written "\r\n" by one character, and the page's parser leaves no other carriage
// return in it.
bool LiesInOnePiece(std::u16string_view mark) {
    // A single character cannot be split between two pieces. Longer runs of line ends, such as
    // "\n\n", can come from two neighbouring characters and fall through to false.
    if (mark.size() == 1 || mark == u"\r\n") return true;
    if (mark.empty() || mark.front() != u'<') return false;
    // "<p" has no '>' and passes; "<br>" has it at index 3 and 3 + 1 is its size of 4, so it
    // passes too; "</p><p" also has it at 3 but is 6 long, reaches into a second tag and fails.
    const std::size_t close = mark.find(u'>');
    return close == std::u16string_view::npos || close + 1 == mark.size();
}

}  // namespace

// Works on the caller's range directly, so a false result can leave it already expanded or partly
// joined. Callers that need the old extent must keep their own copy.
bool qlHtmlOpsClass::getCleanSentenceRange(const RangePtr& range, bool preFormatted) const {
    trace(u"Entering qlHtmlOpsClass::getCleanSentenceRange");
    trace(u" Duplicating range to adjust");
    // The copy must be taken before the expansion: it is the one record of where the caller
    // pointed, and both cuts walk outwards from it to decide which side of a mark the sentence
    // lies on.
    const RangePtr cursor = m_helper.duplicateRange(range);
    if (!cursor) {
        traceExitError(u"Exiting qlHtmlOpsClass::getCleanSentenceRange  duplicate failed");
        return false;
    }
    trace(u" Expanding range to enclose sentence");
    if (!m_helper.expandRange(range, u"sentence")) {
        traceExitError(u"Exiting qlHtmlOpsClass::getCleanSentenceRange  expand failed");
        return false;
    }
    // Joining runs before the markup is read, so that text it brings in is checked for paragraph
    // marks as well and can be cut off again.
    if (!fixSentenceEnds(range)) {
        traceExitError(u"Exiting qlHtmlOpsClass::getCleanSentenceRange  - fixsentenceends failed");
        return false;
    }
    const auto html = m_helper.getHtml(range);
    if (!html) {
        traceExitError(u"Failed getHtml");
        return false;
    }
    trace(u" Checking range text for paragraph marks");
    if (!hasParagraphMarks(*html, preFormatted)) {
        traceExit(u"Exiting qlHtmlOpsClass::getCleanSentenceRange  - no para adjustment needed");
        return removeRangeWhitespace(range);
    }
    trace(u"Needs adjustment!");
    // The results of the two cuts are not checked: a cut that gives up during its walk has not yet
    // touched the range, which keeps that end as the expansion and joining left it. Each cut sets
    // a different end, and the blanks go last because a cut can expose new ones.
    cutSentenceEnd(range, cursor, preFormatted);
    cutSentenceStart(range, cursor, preFormatted);
    removeRangeWhitespace(range);
    trace(u"Exiting qlHtmlOpsClass::getCleanSentenceRange");
    return true;
}

bool qlHtmlOpsClass::hasParagraphMarks(std::u16string_view html, bool preFormatted) const {
    const auto* marks = prefs().lowerLines(u"paragraphs");
    // Without [paragraphs] nothing is a mark, not even an entry of [preparagraphs].
    // paragraphMarksLieInOnePiece reads the two lists in the same order and must stay in step with
    // this.
    if (!marks) return false;
    // The lists come already lowered, so lowering the markup is enough to make the comparison
    // ignore case.
    const std::u16string lower = text::Lower(html);
    if (AnyEntryIn(lower, *marks)) return true;
    const auto* preNames = preFormatted ? prefs().lowerLines(u"preparagraphs") : nullptr;
    if (!preNames) return false;
    std::vector<std::u16string> preMarks;
    for (const auto& name : *preNames)
        preMarks.push_back(PreParagraphMark(name));
    return AnyEntryIn(lower, preMarks);
}

// Markup that cannot be read counts as having no mark, so a walk that asks through here goes on
// rather than stopping with an error.
bool qlHtmlOpsClass::rangeHasParagraphMarks(const RangePtr& range, bool preFormatted) const {
    const auto html = m_helper.getHtml(range);
    return html && hasParagraphMarks(*html, preFormatted);
}

bool qlHtmlOpsClass::paragraphMarksLieInOnePiece(bool preFormatted) const {
    const auto* marks = prefs().lowerLines(u"paragraphs");
    if (!marks) return true;  // nothing is a mark
    // One mark that could straddle two pieces is enough to rule out the short reading for the
    // whole list. In preformatted text an entry "crcr" does so, since it becomes two carriage
    // returns.
    if (!std::ranges::all_of(*marks, LiesInOnePiece)) return false;
    const auto* preMarks = preFormatted ? prefs().lowerLines(u"preparagraphs") : nullptr;
    return !preMarks || std::ranges::all_of(*preMarks, [](const std::u16string& entry) {
        return LiesInOnePiece(PreParagraphMark(entry));
    });
}

RangePtr qlHtmlOpsClass::stepWithNeighbour(const RangePtr& range, const RangePtr& before,
                                           Grows grows) const {
    const RangePtr step = m_helper.duplicateRange(range);
    const bool atEnd = grows == Grows::AtEnd;
    // Cuts the copy down to what was added. Growing at the end from 0-10 to 0-15 gives 10-15,
    // later widened to 9-15; growing at the start from 10-20 to 5-20 gives 5-10, later widened to
    // 5-11.
    if (!step || !m_helper.setRangeEndPoint(step, atEnd ? u"StartToEnd" : u"EndToStart", before))
        return nullptr;
    // Comparing the range's own start with its own end tells whether it is empty. An empty
    // `before` has no character to lend, and widening would take in one from outside the walk. The
    // start side's walk meets this on its second turn.
    const auto empty = m_helper.compareRangeEndPoints(before, before, u"StartToEnd");
    if (!empty) return nullptr;
    if (*empty == 0) return step;  // nothing beside it
    const bool widened =
        atEnd ? m_helper.moveRangeStartByChar(step, -1) : m_helper.moveRangeEndByChar(step, 1);
    return widened ? step : nullptr;
}

bool qlHtmlOpsClass::stepHasParagraphMarks(const RangePtr& range, const RangePtr& before,
                                           Grows grows, bool preFormatted) const {
    // When the step cannot be built, control falls through to reading the whole range, which gives
    // the answer at a higher cost.
    if (paragraphMarksLieInOnePiece(preFormatted))
        if (const RangePtr step = stepWithNeighbour(range, before, grows))
            return rangeHasParagraphMarks(step, preFormatted);
    return rangeHasParagraphMarks(range, preFormatted);
}

std::optional<bool> qlHtmlOpsClass::turnHasParagraphMarks(const RangePtr& probe,
                                                          const RangePtr& lastTurn, Grows grows,
                                                          bool preFormatted) const {
    // Without a previous turn there is nothing known to be free of marks, so the probe is read
    // whole. An empty result can come only from that reading; on later turns unreadable markup
    // counts as no mark.
    if (lastTurn) return stepHasParagraphMarks(probe, lastTurn, grows, preFormatted);
    const auto html = m_helper.getHtml(probe);
    if (!html) return std::nullopt;
    return hasParagraphMarks(*html, preFormatted);
}

bool qlHtmlOpsClass::fixSentenceEnds(const RangePtr& range) const {
    trace(u"qlHtmlOpsClass::fixSentenceEnds - enter");
    // These texts are only traced by the shared joining code. The exit text goes with the start
    // step, as it runs last.
    const sentence_exceptions::EndTexts end{
        .empty = u"qlHtmlOpsClass::fixSentenceEnds - ini section empty",
        .duplicateFailed = u"qlHtmlOpsClass::fixSentenceEnds - duplicate(1) failed",
        .getTextFailed = u"qlHtmlOpsClass::fixSentenceEnds - getText(1) failed",
        .setEndPointFailed = u"qlHtmlOpsClass::fixSentenceEnds - setEndPoint(1) failed",
        .exit = {},
    };
    const sentence_exceptions::StartTexts start{
        .empty = u"qlHtmlOpsClass::fixSentenceEnds - ini section empty",
        .duplicateFailed = u"qlHtmlOpsClass::fixSentenceEnds - duplicate(2) failed",
        .collapseFailed = u"qlHtmlOpsClass::fixSentenceEnds - collapse(2) failed",
        .startOfDocument = u"qlHtmlOpsClass::fixSentenceEnds - moveRangeStartByChar(2) failed",
        .getTextFailed = u"qlHtmlOpsClass::fixSentenceEnds - getText(2) failed",
        .exit = u"qlHtmlOpsClass::fixSentenceEnds - exit",
    };
    std::vector<std::u16string> entries;
    // Having no exceptions is a success, not a failure: there is nothing to join over and the
    // cleaning goes on with the range as expanded.
    if (!prefs().getList(u"exceptions", entries) || entries.empty()) {
        traceExit(end.empty);
        return true;
    }
    // The start is extended only if the end step succeeded. A failure in either one makes
    // getCleanSentenceRange give up.
    return sentence_exceptions::extendEnd(prefs(), m_helper, range, end) &&
           sentence_exceptions::extendStart(prefs(), m_helper, range, start);
}

bool qlHtmlOpsClass::cutSentenceEnd(const RangePtr& range, const RangePtr& cursor,
                                    bool preFormatted) const {
    trace(u" Adjusting HTML to right of starting pos");
    const RangePtr probe = m_helper.duplicateRange(range);
    if (!probe) {
        traceExitError(u"Exiting qlHtmlOpsClass::getCleanSentenceRange - duplicate failed");
        return false;
    }
    trace(u" Setting temprange start to cursor position");
    // The probe now runs from the cursor to the end of the sentence, so marks to the left of the
    // cursor cannot affect this cut.
    if (!m_helper.setRangeEndPoint(probe, u"StartToEnd", cursor)) {
        traceExitError(u"SetEndPoint failed");
        return false;
    }
    const auto html = m_helper.getHtml(probe);
    if (!html) {
        traceExitError(u"Failed getting right html");
        return false;
    }
    trace(u" Checking right html for paragraph marks");
    if (!hasParagraphMarks(*html, preFormatted)) {
        // The probe's end has not moved since it was copied, so the range keeps the end it had.
        m_helper.setRangeEndPoint(range, u"EndToEnd", probe);
        return true;
    }
    trace(u"  Right range contains paragraph marks");
    // A mark lies somewhere to the right. The probe shrinks to the cursor and regrows word by
    // word, so that the mark nearest to the cursor is the one that stops it.
    if (!m_helper.collapseRange(probe, 1)) {
        traceExitError(u"failed collapse");
        return false;
    }
    if (!m_helper.moveRangeEndByWord(probe, 1)) {
        traceExitError(u"failed moveend");
        return false;
    }
    trace(u"  Start of loops to adjust end of sentence");
    // The first word's markup is read whole, each word after it by what it adds. Whether the
    // probe stopped changing is told by its ends: its markup stays the same over a step only
    // where the step adds no text (a break whose tags the range already held), which a walk
    // inside one sentence does not meet.
    RangePtr lastTurn;  // the probe as the turn before found it
    int sameCount = 0;
    for (;;) {
        const auto marks = turnHasParagraphMarks(probe, lastTurn, Grows::AtEnd, preFormatted);
        if (!marks) {
            traceExitError(u"   getHtml failure");
            return false;
        }
        trace(u"   Checking right html for para marks");
        if (*marks) {
            trace(u"   Found paragraph mark - 1");
            // The word that brought the mark in normally belongs to the next paragraph and is
            // given back. If the probe's markup ends with a [chunk] entry, the last word stays.
            if (!chunkMarkAtEnd(probe) && !m_helper.moveRangeEndByWord(probe, -1)) {
                traceExitError(u"    MoveRangeStart failed");
                return false;
            }
            trace(u"   Rewound by one word");
            break;
        }
        trace(u"   No para marks in right html");
        // The copy must be taken before the move. It is known to hold no mark, which lets the next
        // turn read only the added word, and its end shows whether the previous move got anywhere.
        const RangePtr thisTurn = m_helper.duplicateRange(probe);
        if (!m_helper.moveRangeEndByWord(probe, 1)) {
            traceExitError(u"    MoveRangeEnd failed");
            return false;
        }
        const bool same =
            lastTurn && m_helper.compareRangeEndPoints(thisTurn, lastTurn, u"EndToEnd") == 0;
        // Three turns in a row without progress end the walk. If the end sticks at 40 from the
        // fifth turn on, the sixth, seventh and eighth count 1, 2 and 3, and the eighth breaks
        // off. Any progress starts the count again.
        sameCount = same ? sameCount + 1 : 0;
        if (sameCount == 3) {
            trace(u"   timeout on HTML");
            break;
        }
        lastTurn = thisTurn;
    }
    trace(u"  Setting new endpoint on range");
    // Only here does the range change after a walk; the error returns above leave its end alone.
    m_helper.setRangeEndPoint(range, u"EndToEnd", probe);
    return true;
}

bool qlHtmlOpsClass::cutSentenceStart(const RangePtr& range, const RangePtr& cursor,
                                      bool preFormatted) const {
    trace(u" Adjusting HTML to left of starting pos");
    const RangePtr probe = m_helper.duplicateRange(range);
    if (!probe) {
        traceExitError(u"Adjust right html: duplicate failed");
        return false;
    }
    // The probe now runs from the start of the sentence to the cursor's start, the mirror image of
    // the end side's probe.
    if (!m_helper.setRangeEndPoint(probe, u"EndToStart", cursor)) {
        traceExitError(u"SetEndPoint failed");
        return false;
    }
    const auto html = m_helper.getHtml(probe);
    if (!html) {
        traceExitError(u"  Get leftHtml failed");
        return false;
    }
    trace(u" Checking for paragraph marks in left html");
    if (!hasParagraphMarks(*html, preFormatted)) return true;
    trace(u"  Left html does contain paragraph marks");
    // Collapses to the end, which is the cursor. No word is added before the loop, unlike on the
    // end side, so the first turn reads an empty probe.
    if (!m_helper.collapseRange(probe, 0)) {
        traceExitError(u"  Collapse failed");
        return false;
    }
    trace(u"  About to enter left-adjust loop");
    // As the right side's walk: the first reading whole, each word after it by what it adds.
    RangePtr lastTurn;  // the probe as the turn before found it
    for (int iteration = 0;; ++iteration) {
        const auto marks = turnHasParagraphMarks(probe, lastTurn, Grows::AtStart, preFormatted);
        if (!marks) {
            traceExitError(u"  Failed getting html");
            return false;
        }
        trace(u"   Checking for paragraph marks");
        if (*marks) {
            trace(u"    Found paragraph mark - 2");
            // The sense is the reverse of the end side's. A mark such as an opening tag stands
            // before its word, so that word begins the sentence and is kept; only when the word's
            // markup holds a [chunk] entry does the start move past it.
            if (chunkMarkAtStart(probe) && !m_helper.moveRangeStartByWord(probe, 1)) {
                traceExitError(u"getCleanSentenceRange:: failed moverangestartbyword - 2");
                return false;
            }
            break;
        }
        trace(u"    No paragraph marks, keep stepping back");
        const RangePtr thisTurn = m_helper.duplicateRange(probe);
        if (!m_helper.moveRangeStartByWord(probe, -1)) {
            traceExitError(u"getCleanSentenceRange:: failed moverangestartbyword");
            return false;
        }
        // The first turn has no earlier probe to compare with, hence the test of `iteration`.
        // After that a single turn without progress, as at the document's start, ends the walk,
        // where the end side waits for three.
        if (iteration > 0 &&
            m_helper.compareRangeEndPoints(thisTurn, lastTurn, u"StartToStart") == 0) {
            trace(u"    Same HTML timeout");
            break;
        }
        lastTurn = thisTurn;
    }
    trace(u"  Setting range start point");
    // Reached both after a mark and after a walk that stuck; in either case the sentence starts
    // where the probe does.
    if (!m_helper.setRangeEndPoint(range, u"StartToStart", probe)) {
        traceExitError(u"  Set end point failed");
        return false;
    }
    return true;
}

bool qlHtmlOpsClass::chunkMarkAtEnd(const RangePtr& range) const {
    std::vector<std::u16string> entries;
    if (!prefs().getList(u"chunk", entries)) return false;
    const auto html = m_helper.getHtml(range);
    if (!html) return false;
    // Trailing blanks would hide the entry from the comparison. "end.<BR> " is trimmed to 8
    // characters, and its last 4 match an entry "<br>" whatever the case. The size test in the
    // loop keeps the subtraction from wrapping below zero.
    const auto end = trimRightBlanks(*html);
    for (const auto& entry : entries)
        if (entry.size() <= end.size() &&
            text::EqualsNoCase(end.substr(end.size() - entry.size()), entry))
            return true;
    return false;
}

// Looks at the first word alone and accepts an entry anywhere in its markup, whereas
// chunkMarkAtEnd wants the entry at the very end. Any failure counts as no chunk mark.
bool qlHtmlOpsClass::chunkMarkAtStart(const RangePtr& range) const {
    std::vector<std::u16string> entries;
    if (!prefs().getList(u"chunk", entries)) return false;
    const RangePtr word = m_helper.duplicateRange(range);
    // The word is measured on a copy, since the caller goes on to use the probe's own start.
    if (!word || !m_helper.collapseRange(word, 1) || !m_helper.moveRangeEndByWord(word, 1))
        return false;
    const auto html = m_helper.getHtml(word);
    if (!html) return false;
    const std::u16string lower = text::Lower(trimLeftBlanks(*html));
    for (const auto& entry : entries)
        if (lower.find(text::Lower(entry)) != std::u16string::npos) return true;
    return false;
}

bool qlHtmlOpsClass::removeRangeWhitespace(const RangePtr& range) const {
    // The end is stripped only when the start side succeeded, so a failure there leaves trailing
    // blanks in place.
    return removeRangeWhitespaceLeft(range) && removeRangeWhitespaceRight(range);
}

namespace {

// One side of blank stripping: the side's moves and trace texts.
struct StripSide {
    bool atStart;
    std::u16string_view checking, htmlFailed, entering, duplicateFailed, collapseFailed,
        probeFailed, textFailed, stripFailed, thisHtmlFailed;
    bool stripFailureKeepsRange;  // the end side keeps the range when its move fails
};

// A failed move at this side makes removeRangeWhitespace fail, and with it a getCleanSentenceRange
// that found no paragraph marks.
constexpr StripSide kLeft{
    .atStart = true,
    .checking = u" Checking for whitespace at start of range",
    .htmlFailed = u"removeRangeWhitespaceLeft - failed getting html",
    .entering = u" Entering stripping loop",
    .duplicateFailed = u"removeRangeWhitespaceLeft:: failed",
    .collapseFailed = u"Failed collapse",
    .probeFailed = u"MoveEnd failed",
    .textFailed = u"removeRangeWhitespaceLeft - failed getting text",
    .stripFailed = u"removeRangeWhitespaceLeft - failed moveRangeStartByWord",
    .thisHtmlFailed = u"removeRangeWhitespaceLeft - failed getting thisHtml",
    .stripFailureKeepsRange = false,
};

// Here a failed move still returns true: the range is used with its blank end rather than refused.
constexpr StripSide kRight{
    .atStart = false,
    .checking = u" Checking for whitespace at end of range",
    .htmlFailed = u"removeRangeWhitespaceRight - failed getting html",
    .entering = u" Post whitespace check",
    .duplicateFailed = u" removeRangeWhitespaceRight:: duplicate failed",
    .collapseFailed = u" removeRangeWhitespaceRight:: collapse failed",
    .probeFailed = u" removeRangeWhitespaceRight:: moveStart -1 failed",
    .textFailed = u"removeRangeWhitespaceRight - failed whitespace",
    .stripFailed = u"removeRangeWhitespaceRight - failed moveRangeEndByWord #2",
    .thisHtmlFailed = u"removeRangeWhitespaceRight - failed get_html (csThisHtml)",
    .stripFailureKeepsRange = true,
};

// Strips blank words from one end of the range until a word is not blank or the range's
// markup stops changing.
bool StripBlankWords(const qlRangeHelperClass& helper, const RangePtr& range,
                     const StripSide& side) {
    trace(side.checking);
    const auto firstHtml = helper.getHtml(range);
    if (!firstHtml) {
        traceError(side.htmlFailed);
        return false;
    }
    // The markup of the previous turn is kept to detect a move that reports success without
    // changing anything, which would otherwise repeat for ever.
    std::u16string lastHtml = *firstHtml;
    trace(side.entering);
    bool stripped;
    do {
        stripped = false;
        // A new copy is needed each turn because the range's end has moved. It is narrowed to the
        // outermost word on this side: forwards from the start, or backwards from the end.
        const RangePtr word = helper.duplicateRange(range);
        if (!word) {
            traceError(side.duplicateFailed);
            return false;
        }
        if (!helper.collapseRange(word, side.atStart ? 1 : 0)) {
            traceError(side.collapseFailed);
            return false;
        }
        const bool probed = side.atStart ? helper.moveRangeEndByWord(word, 1)
                                         : helper.moveRangeStartByWord(word, -1);
        if (!probed) {
            traceError(side.probeFailed);
            return false;
        }
        const auto text = helper.getText(word);
        if (!text) {
            traceError(side.textFailed);
            return false;
        }
        // Text of no length counts as blank too. With two blank words at the start, the first two
        // turns each move the range by one word and the third finds text and ends the loop.
        if (trimBlanks(*text).empty()) {
            const bool moved = side.atStart ? helper.moveRangeStartByWord(range, 1)
                                            : helper.moveRangeEndByWord(range, -1);
            if (!moved) {
                if (side.stripFailureKeepsRange) {
                    traceExitError(side.stripFailed);
                    return true;
                }
                traceError(side.stripFailed);
                return false;
            }
            stripped = true;
        }
        // Read on each turn, even when nothing was stripped, so a failure here fails the call
        // although the word itself was not blank.
        auto thisHtml = helper.getHtml(range);
        if (!thisHtml) {
            traceError(side.thisHtmlFailed);
            return false;
        }
        if (*thisHtml == lastHtml)
            stripped = false;  // no progress
        else
            lastHtml = std::move(*thisHtml);
    } while (stripped);
    return true;
}

}  // namespace

bool qlHtmlOpsClass::removeRangeWhitespaceLeft(const RangePtr& range) const {
    return StripBlankWords(m_helper, range, kLeft);
}

bool qlHtmlOpsClass::removeRangeWhitespaceRight(const RangePtr& range) const {
    return StripBlankWords(m_helper, range, kRight);
}

}  // namespace vl::htmlctrl
