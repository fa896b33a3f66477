// qlHtmlOpsClass: the control's operations on a page's document, embedded by value in the
// engine and most other classes. It reads html.ini through the control's settings store and
// makes every document call through the range helpers, so no document error leaves it.
//
// Sentence cleaning (qlHtmlOpsClass_sentence.cpp): a range placed at a point grows to the page's
// sentence, which is then joined over abbreviations ([exceptions]), cut at paragraph marks found
// in its markup ([paragraphs], and [preparagraphs] in preformatted text) and stripped of blank
// words at both ends.
//
// Element tests (qlHtmlOpsClass_elements.cpp): the author's "pron" attribute, [dontspeak] markup
// and the "vocaline" ignore attribute, word positions of a range and the range of an element.
#pragma once

#include <string>
#include <string_view>

#include "htmlctrl/document_types.h"
#include "htmlctrl/qlPrefsClass.h"
#include "htmlctrl/qlRangeHelperClass.h"

namespace vl::htmlctrl {

class qlHtmlOpsClass {
public:
    bool setPrefs(const qlPrefsClass* prefs) {
        m_prefs = prefs;
        return true;
    }

    // Sentence cleaning. The range is changed in place; `preFormatted` makes line ends count as
    // paragraph marks.
    bool getCleanSentenceRange(const RangePtr& range, bool preFormatted) const;
    bool getCleanSentencePreTag(const RangePtr& range) const {
        return getCleanSentenceRange(range, true);
    }
    bool getCleanSentence(const RangePtr& range) const {
        return getCleanSentenceRange(range, false);
    }
    bool fixSentenceEnds(const RangePtr& range) const;
    bool hasParagraphMarks(std::u16string_view html, bool preFormatted) const;
    bool rangeHasParagraphMarks(const RangePtr& range, bool preFormatted) const;
    bool cutSentenceEnd(const RangePtr& range, const RangePtr& cursor, bool preFormatted) const;
    bool cutSentenceStart(const RangePtr& range, const RangePtr& cursor, bool preFormatted) const;
    bool chunkMarkAtEnd(const RangePtr& range) const;
    bool chunkMarkAtStart(const RangePtr& range) const;
    bool removeRangeWhitespace(const RangePtr& range) const;
    bool removeRangeWhitespaceLeft(const RangePtr& range) const;
    bool removeRangeWhitespaceRight(const RangePtr& range) const;

    // Element tests and range positions.
    // The "pron" attribute of the element at the range's start, followed by one blank.
    bool getPronAttribute(const RangePtr& range, std::u16string& out) const;
    // The element around the range's first character has [dontspeak] markup.
    bool isDontSpeak(const RangePtr& range) const;
    // The element's "vocaline" attribute is "ignore" (any case, blanks around it).
    bool isIgnoredElement(const ElementPtr& element) const;
    // Minus the words between the document's start and the range's start (end), counting back
    // at most [limits] maxwords; -1 when the range cannot be copied, 0 on other failures.
    long getStartWordOffset(const RangePtr& range) const;
    long getEndWordOffset(const RangePtr& range) const;
    bool getElementTextRange(const ElementPtr& element, RangePtr& out) const;

protected:
    const qlPrefsClass& prefs() const { return qlPrefsClass::orNone(m_prefs); }

    const qlPrefsClass* m_prefs = nullptr;
    qlRangeHelperClass m_helper;

private:
    long wordOffset(const RangePtr& range, long toStart) const;
};

}  // namespace vl::htmlctrl
