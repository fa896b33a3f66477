/*
 * Tests markup against the entries of a settings section. The range forms fetch the markup through
 * the helper and pass it to their html counterparts, which call HtmlMatches and differ in where an
 * entry has to stand. The store is held by pointer, not copied, so it has to outlive this object
 * or be replaced through setPrefs.
 */
#include "htmlctrl/qlTagRulesClass.h"

#include <vector>

#include "platform/base/text.h"

namespace vl::htmlctrl {
namespace {

enum class Match { FollowsOpeningBracket, Anywhere, AtStart };

bool HtmlMatches(const qlPrefsClass& prefs, std::u16string_view html, std::u16string_view section,
                 Match how) {
    const auto* entries = prefs.lowerLines(section);
    if (!entries) return false;
    // find tells cases apart, so the markup is lowered once here to meet the entries of
    // lowerLines.
    const std::u16string lower = text::Lower(html);
    for (const auto& entry : *entries) {
        // For the entry "input" the first form looks for the bracket and the name together, so an
        // input tag matches, while its closing tag or the bare word does not.
        const auto at =
            how == Match::FollowsOpeningBracket ? lower.find(u"<" + entry) : lower.find(entry);
        // find gives the first occurrence, so 0 means that the markup begins with the entry.
        if (how == Match::AtStart ? at == 0 : at != std::u16string::npos) return true;
    }
    return false;
}

}  // namespace

bool qlTagRulesClass::setPrefs(const qlPrefsClass* prefs) {
    m_prefs = prefs;
    m_htmlOps.setPrefs(prefs);
    return true;
}

bool qlTagRulesClass::rangeHasFormInputs(const RangePtr& range) const {
    // The switch is asked first, so with forms off the range's markup is not read.
    return prefs().getBool(u"contread", u"forms", false) && rangeHasTags(range, u"inputs");
}

bool qlTagRulesClass::rangeHasChunkTags(const RangePtr& range) const {
    return rangeHasTags(range, u"chunk");
}

bool qlTagRulesClass::rangeHasTags(const RangePtr& range, std::u16string_view section) const {
    const auto html = m_helper.getHtml(range);
    return html && htmlHasTags(*html, section);
}

bool qlTagRulesClass::htmlHasTags(std::u16string_view html, std::u16string_view section) const {
    return HtmlMatches(prefs(), html, section, Match::FollowsOpeningBracket);
}

bool qlTagRulesClass::rangeContains(const RangePtr& range, std::u16string_view section) const {
    const auto html = m_helper.getHtml(range);
    return html && htmlContains(*html, section);
}

bool qlTagRulesClass::htmlContains(std::u16string_view html, std::u16string_view section) const {
    return HtmlMatches(prefs(), html, section, Match::Anywhere);
}

bool qlTagRulesClass::rangeStartsWith(const RangePtr& range, std::u16string_view section) const {
    const auto html = m_helper.getHtml(range);
    return html && htmlStartsWith(*html, section);
}

bool qlTagRulesClass::htmlStartsWith(std::u16string_view html, std::u16string_view section) const {
    return HtmlMatches(prefs(), html, section, Match::AtStart);
}

}  // namespace vl::htmlctrl
