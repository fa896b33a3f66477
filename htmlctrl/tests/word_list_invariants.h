// What must hold for any unit's word list and speech text, whatever the page: used by the unit
// tests over the fixture pages, by the word-list benchmark over real pages and by the fuzz
// target.
//
//   - the raw words joined are the range's text (a blank last unit left out), unless the page's
//     pronunciations replaced words;
//   - the spoken and page arrays have one entry per word unit;
//   - the speech text is exactly, for each spoken entry k in order, the bookmark of number
//     firstBookmark + k and the entry escaped: no other markup, and no page text that markup
//     could read as its own;
//   - a spoken entry's page word is its units joined, and its span counts them;
//   - bookmark k belongs to word unit k: moving a collapsed copy of the range k words and taking
//     one word gives raw word k (checked at `samples` indexes spread over the unit).
#pragma once

#include <cstdio>
#include <string>

#include "htmlctrl/qlRangerClass.h"
#include "htmlctrl/speech_markup.h"
#include "htmlctrl/string_functions.h"
#include "platform/base/text.h"

namespace vl::htmlctrl::testing {

struct WordListExpectations {
    bool pagePronunciations = false;
    long firstBookmark = 1;
    std::u16string_view prefix = qlRangerClass::kDefaultBookmarkPrefix;
    std::u16string_view suffix = qlRangerClass::kDefaultBookmarkSuffix;
    std::u16string_view pauseTag = u"";
    long samples = 64;
};

// "" when every invariant holds, else what failed first.
inline std::string CheckWordList(const qlRangerClass& ranger, const RangePtr& range,
                                 const std::u16string& laced,
                                 const WordListExpectations& expect = {}) {
    const auto fail = [](const std::string& what, long index = -1) {
        return index < 0 ? what : what + " at entry " + std::to_string(index);
    };
    const auto& raw = ranger.rawWords();
    const long count = long(raw.size());

    std::u16string text;
    if (!range->text()) return fail("the range has no text");
    text = *range->text();
    if (!expect.pagePronunciations) {
        std::u16string joined;
        for (const auto& w : raw)
            joined += w;
        if (text.compare(0, joined.size(), joined) != 0 ||
            !trimRightBlanks(std::u16string_view(text).substr(joined.size())).empty())
            return fail("the raw words joined are not the range's text");
    }
    if (ranger.getSpeechTextArraySize() != count || ranger.getOrigTextArraySize() != count)
        return fail("the arrays do not have one entry per word unit");

    std::u16string expected;
    for (long k = 0; k < count; ++k) {
        std::u16string spoken, page;
        ranger.getSpeechTextArrayEntry(k, spoken);
        ranger.getOrigTextArrayEntry(k, page);
        const long span = ranger.getWordSpan(k);
        if (page.empty()) {
            if (!spoken.empty() || span != 0)
                return fail("a placeholder with a spoken word or a span", k);
            continue;
        }
        if (span < 1 || k + span > count) return fail("a span outside the unit", k);
        std::u16string units;
        for (long u = k; u < k + span; ++u)
            units += raw[std::size_t(u)];
        if (!expect.pagePronunciations && trimRightBlanks(units) != trimRightBlanks(page))
            return fail("a page word that is not its units joined", k);
        if (spoken.empty()) continue;  // the text rules left nothing to say
        expected += expect.prefix;
        expected += text::FromUtf8(std::to_string(expect.firstBookmark + k));
        expected += expect.suffix;
        expected += u' ';
        expected += escapeSpeechText(spoken);
        expected += u' ';
        expected += expect.pauseTag;
    }
    if (laced != expected) return fail("the speech text is not the bookmarked entries");

    if (expect.pagePronunciations) return "";
    const long step = expect.samples > 0 && count > expect.samples ? count / expect.samples : 1;
    for (long k = 0; k < count; k += step) {
        auto unit = range->duplicate();
        if (!unit || !unit->collapse(true) || unit->move(u"word", k) != k ||
            unit->moveEnd(u"word", 1) != 1 || unit->text() != raw[std::size_t(k)])
            return fail("word unit k is not raw word k", k);
    }
    return "";
}

}  // namespace vl::htmlctrl::testing
