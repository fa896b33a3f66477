/*
 * Repairs sentence ranges that were cut at an abbreviation. extendEnd looks at the end of the
 * range's own text and grows it forward; extendStart looks at a window of text before the range
 * and grows it backward. Both load the entry list once for each call, use matchAtEnd to decide,
 * and repeat until nothing matches or a move gets nowhere, so several abbreviations in a row are
 * joined in one call.
 */
#include "htmlctrl/sentence_exceptions.h"

#include <algorithm>

#include "htmlctrl/qlDebugLogClass.h"
#include "htmlctrl/string_functions.h"
#include "platform/base/text.h"

namespace vl::htmlctrl::sentence_exceptions {
namespace {

constexpr std::u16string_view kOpeners = u"([{\"'\u201c\u2018\u00ab\u00bf\u00a1";

bool StartsAWord(char16_t before) {
    return isBlankChar(before) || kOpeners.find(before) != std::u16string_view::npos;
}

std::vector<std::u16string> Entries(const qlPrefsClass& prefs) {
    std::vector<std::u16string> entries;
    prefs.getList(u"exceptions", entries);
    return entries;
}

}  // namespace

std::size_t matchAtEnd(std::u16string_view text, const std::vector<std::u16string>& entries) {
    text = trimBlanks(text);
    std::size_t length = 0;
    for (const auto& raw : entries) {
        const auto entry = trimBlanks(raw);
        // The size test also keeps the unsigned subtraction below from wrapping.
        if (entry.empty() || entry.size() > text.size()) continue;
        const std::size_t at = text.size() - entry.size();
        if (!text::EqualsNoCase(text.substr(at), entry)) continue;
        // For "Hummr." and the entry "Mr.", at is 3 and the character before is "m", so it does
        // not count. There is no break: a later match replaces an earlier one.
        if (at == 0 || StartsAWord(text[at - 1])) length = entry.size();
    }
    return length;
}

long windowBefore(const std::vector<std::u16string>& entries) {
    std::size_t longest = 0;
    for (const auto& entry : entries)
        longest = std::max(longest, trimBlanks(entry).size());
    // An entry of 4 characters gives 6, the least; one of 9 gives 11.
    return long(std::max<std::size_t>(6, longest + 2));
}

bool extendEnd(const qlPrefsClass& prefs, const qlRangeHelperClass& helper, const RangePtr& range,
               const EndTexts& texts) {
    const auto entries = Entries(prefs);
    if (entries.empty()) {
        traceExit(texts.empty);
        return true;
    }
    // The sentences are tried on a copy, so the caller's range keeps its end when reading the text
    // fails half way.
    const RangePtr probe = helper.duplicateRange(range);
    if (!probe) {
        traceExitError(texts.duplicateFailed);
        return false;
    }
    for (;;) {
        const auto text = helper.getText(probe);
        if (!text) {
            traceExitError(texts.getTextFailed);
            return false;
        }
        // A match that cannot move on also ends the loop, since the same text would match again
        // for ever.
        if (matchAtEnd(*text, entries) == 0 || !helper.moveRangeEndBySentence(probe, 1)) break;
    }
    if (!helper.setRangeEndPoint(range, u"EndToEnd", probe))
        traceExitError(texts.setEndPointFailed);
    if (!texts.exit.empty()) traceExit(texts.exit);
    return true;
}

bool extendStart(const qlPrefsClass& prefs, const qlRangeHelperClass& helper, const RangePtr& range,
                 const StartTexts& texts) {
    const auto entries = Entries(prefs);
    if (entries.empty()) {
        traceExit(texts.empty);
        return true;
    }
    const long window = windowBefore(entries);
    // Each round takes a new window, because the round before moved the range's start.
    for (;;) {
        const RangePtr before = helper.duplicateRange(range);
        if (!before) {
            traceExitError(texts.duplicateFailed);
            return false;
        }
        if (!helper.collapseRange(before, 1)) {
            traceExitError(texts.collapseFailed);
            return false;
        }
        // A move back is counted as negative, so the sign is turned: -4 of a window of 6 gives 4.
        const long moved = -helper.moveRangeStartByCharCount(before, -window);
        if (moved < 2) {  // the start of the document: nothing to join
            traceExit(texts.startOfDocument);
            return true;
        }
        const auto text = helper.getText(before);
        if (!text) {
            traceExitError(texts.getTextFailed);
            return false;
        }
        const std::size_t length = matchAtEnd(*text, entries);
        if (length == 0 || !helper.moveRangeStartByChar(range, -long(length)) ||
            !helper.moveRangeStartBySentence(range, -1))
            break;
    }
    traceExit(texts.exit);
    return true;
}

}  // namespace vl::htmlctrl::sentence_exceptions
