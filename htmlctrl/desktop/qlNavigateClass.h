// qlNavigateClass: the unit after or before the one just read, for reading on by sentence.
// `getNext` walks forward word by word from the end of the unit, over blank text, and stops at
// the first readable form field ([contread] forms on), equation ([mathtags]) or sentence of
// running text (a sentence with a formula inside it, which no equation around its words reads,
// is running text, so reading goes on past it); it then rewrites the unit record and has the ranger
// rebuild the word list. `getPrev` does the same backwards for form fields and running text. Both
// give up after 21 passes, so a page without further text ends reading rather than hanging it. At
// the page's end the walk comes back to the unit just read; that is no next unit, or continuous
// reading would repeat it for ever.
//
// A document call that fails inside a step (an end-point comparison, a parent, an element's
// rectangle) ends that step as a failure; nothing raised by the page leaves the navigator.
#pragma once

#include <string_view>

#include "htmlctrl/qlAdjustClass.h"
#include "htmlctrl/qlFormFieldClass.h"
#include "htmlctrl/qlHtmlInfoClass.h"
#include "htmlctrl/qlHtmlOpsClass.h"
#include "htmlctrl/qlPrefsClass.h"
#include "htmlctrl/qlRangeHelperClass.h"
#include "htmlctrl/qlRangerClass.h"
#include "htmlctrl/qlTagRulesClass.h"

namespace vl::htmlctrl {

class qlNavigateClass {
public:
    static constexpr long kMaxPasses = 20;      // a pass leaving the counter above this fails
    static constexpr long kMaxBlankSteps = 20;  // per phase of a blank skip
    static constexpr long kMaxMathAncestors = 9;

    bool setPrefs(const qlPrefsClass* prefs);

    bool getNext(qlHtmlInfoClass& unit, qlRangerClass& ranger);
    bool getPrev(qlHtmlInfoClass& unit, qlRangerClass& ranger);

    // The form element the range covers: the range's parent itself, or one of its children.
    bool getInputElementFromRange(const RangePtr& range, const ElementPtr& parent,
                                  ElementPtr& out) const;
    bool doesFormElementMatchRange(const ElementPtr& element, const RangePtr& range) const;
    bool isReadableFormElement(const ElementPtr& element) const;
    bool moveToNextNonWhitespace(const RangePtr& range) const;
    bool moveToPrevNonWhitespace(const RangePtr& range) const;
    bool htmlHasEquationTags(std::u16string_view html) const;
    ElementPtr getEquationElementFromRange(const RangePtr& range) const;  // null when none

private:
    const qlPrefsClass& prefs() const { return qlPrefsClass::orNone(m_prefs); }
    bool formsOn() const { return prefs().getBool(u"contread", u"forms", false); }
    bool isBlank(const RangePtr& range) const { return m_adjust.isBlankRange(range); }
    std::u16string htmlOf(const RangePtr& range) const;
    // Both ends by n words, each exactly; false when either refuses.
    bool shift(const RangePtr& range, long n) const;
    // -1, 0 or 1 as the browser compares; nullopt when it cannot.
    std::optional<long> compare(const RangePtr& range, const RangePtr& other,
                                std::u16string_view how) const;
    bool notInputStart(const RangePtr& range) const {
        return !m_tagRules.rangeStartsWith(range, u"notinputs");
    }
    // The steps of getNext's walk: on by a word past the unit and over blank text (false when
    // the page cannot compare the ranges); then whether the words reached are a readable form
    // field (taken as the unit's element) or text, where the walk stops.
    enum class WalkStop { None, FormField, Text };
    bool stepToNextWords(const RangePtr& range, const RangePtr& current, const RangePtr& old) const;
    WalkStop stopAtFieldOrText(const RangePtr& range, qlHtmlInfoClass& unit) const;
    // The unit after the walk: an equation, a form field or running text.
    bool takeEquation(qlHtmlInfoClass& unit, const ElementPtr& equation) const;
    bool takeFormField(qlHtmlInfoClass& unit, const RangePtr& range, bool atEnd) const;
    bool takeText(qlHtmlInfoClass& unit, const RangePtr& range, qlRangerClass& ranger) const;

    const qlPrefsClass* m_prefs = nullptr;
    qlHtmlOpsClass m_htmlOps;
    qlRangeHelperClass m_helper;
    qlAdjustClass m_adjust;
    qlFormFieldClass m_formField;
    qlTagRulesClass m_tagRules;
};

}  // namespace vl::htmlctrl
