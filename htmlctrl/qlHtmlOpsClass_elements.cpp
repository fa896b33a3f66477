// Element tests and range positions of qlHtmlOpsClass.
#include <vector>

#include "htmlctrl/contained.h"
#include "htmlctrl/qlDebugLogClass.h"
#include "htmlctrl/qlHtmlOpsClass.h"
#include "htmlctrl/qlMathPlayerClass.h"
#include "htmlctrl/qlSwitchesClass.h"
#include "platform/base/text.h"

namespace vl::htmlctrl {

bool qlHtmlOpsClass::setPrefs(const qlPrefsClass* prefs) {
    m_prefs = prefs;
    qlMathPlayer().setPrefs(prefs);
    return true;
}

bool qlHtmlOpsClass::isProtectedInput(std::u16string_view type) const {
    // "password" is protected whatever the settings hold; [protected] can only add types to it.
    return text::Lower(type) == u"password" || prefs().isListed(type, u"protected");
}

bool qlHtmlOpsClass::getPronAttribute(const RangePtr& range, std::u16string& out) const {
    // Collapsing changes a range in place, so a copy is collapsed and the caller's range keeps its
    // extent.
    const RangePtr start = m_helper.duplicateRange(range);
    return start && m_helper.collapseRange(start, 1) && getPronAttributeAt(start, out);
}

bool qlHtmlOpsClass::getPronAttributeAt(const RangePtr& start, std::u16string& out) const {
    const ElementPtr element = m_helper.getRangeParent(start);
    if (!element) return false;
    // A missing attribute and an empty one end alike: false, with `out` left as it was.
    const std::u16string pron = m_helper.getAttributeText(element, u"pron").value_or(u"");
    if (pron.empty()) return false;
    out = pron + u" ";
    return true;
}

bool qlHtmlOpsClass::isDontSpeak(const RangePtr& range) const {
    const RangePtr probe = m_helper.duplicateRange(range);
    // Leaves the probe empty just behind the first character: for a range from 10 to 20 it
    // collapses to 10, its end goes to 11, then its start follows to 11.
    if (!probe || !m_helper.collapseRange(probe, 1) || !m_helper.moveRangeEndByChar(probe, 1) ||
        !m_helper.moveRangeStartByChar(probe, 1))
        return false;
    const ElementPtr element = m_helper.getRangeParent(probe);
    const auto outer = element ? m_helper.getOuterHtml(element) : std::nullopt;
    if (!outer) return false;
    std::vector<std::u16string> entries;
    if (!prefs().getList(u"dontspeak", entries)) return false;
    const std::u16string lower = text::Lower(*outer);
    bool found = false;
    // The loop goes on after a match so that each matching entry is traced, not just the first.
    for (const auto& entry : entries) {
        if (lower.find(text::Lower(entry)) == std::u16string::npos) continue;
        traceText(u"Ignore true", entry);
        found = true;
    }
    return found;
}

bool qlHtmlOpsClass::isIgnoredElement(const ElementPtr& element) const {
    const auto value = m_helper.getAttributeText(element, u"vocaline");
    return value && text::Lower(*value) == u"ignore";
}

// `toStart` goes straight to the collapse: 1 measures from the range's start, 0 from its end. The
// copy's start then walks back towards the document's beginning, so a place 12 words in gives -12.
long qlHtmlOpsClass::wordOffset(const RangePtr& range, long toStart) const {
    const RangePtr point = m_helper.duplicateRange(range);
    if (!point) return -1;
    if (!m_helper.collapseRange(point, toStart)) return 0;
    return m_helper.moveRangeStartByWordCount(point, qlBuildOptions().negMaxWords()).value_or(0);
}

long qlHtmlOpsClass::getStartWordOffset(const RangePtr& range) const {
    return wordOffset(range, 1);
}

long qlHtmlOpsClass::getEndWordOffset(const RangePtr& range) const {
    return wordOffset(range, 0);
}

RangePtr qlHtmlOpsClass::getElementTextRange(const ElementPtr& element) const {
    const DocumentPtr document = m_helper.getDocFromElement(element);
    const RangePtr range = document ? m_helper.getBodyRange(document) : nullptr;
    if (!range) return nullptr;
    // The body's range only supplies an object to move; its own extent is replaced by the
    // element's text. A failing call is contained and gives null.
    if (!Contained(false, [&] { return range->moveToElementText(*element); })) return nullptr;
    return range;
}

}  // namespace vl::htmlctrl
