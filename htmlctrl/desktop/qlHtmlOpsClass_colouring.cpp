// Colour highlighting of qlHtmlOpsClass: a unit's range coloured in its own page.
#include "htmlctrl/contained.h"
#include "htmlctrl/desktop/qlColourSavings.h"
#include "htmlctrl/qlDebugLogClass.h"
#include "htmlctrl/qlHtmlOpsClass.h"
#include "htmlctrl/string_functions.h"
#include "platform/base/text.h"
#include "platform/html/document.h"
#include "platform/html/element.h"
#include "platform/html/script_host.h"
#include "platform/html/style.h"
#include "platform/html/text_range.h"

namespace vl::htmlctrl {

bool qlHtmlOpsClass::isRangeHighlightPrevented(const RangePtr& range,
                                               std::u16string_view name) const {
    // HTML that cannot be read counts as empty, so it does not prevent the highlight.
    std::u16string html = m_helper.getHtml(range).value_or(u"");
    toLowerText(html);
    bool found = false;
    if (const auto* fragments = prefs().lowerLines(u"preventrangehighlight")) {
        for (const auto& fragment : *fragments) {
            // An empty fragment would be found in any text and block every range, so it is
            // skipped. The loop goes on after a match to trace each offending fragment.
            if (fragment.empty() || html.find(fragment) == std::u16string::npos) continue;
            trace(std::u16string(name) + u" - illegal tag found: " + fragment);
            found = true;
        }
    }
    if (found) trace(std::u16string(name) + u" - illegal tag, cannot execCommand");
    return found;
}

// Colours the unit through a script in its page, or through range commands if that does not
// succeed. True means that no step failed with an exception, not that the page is known to have
// taken the colours.
bool qlHtmlOpsClass::hiliteRange(qlHtmlInfoClass& unit) {
    trace(u"qlHtmlOpsClass::hiliteRange - enter");
    RangePtr range;
    ElementPtr element;
    if (!unit.getRange(range)) {
        trace(u"qlHtmlOpsClass::hiliteRange: no range");
        return false;
    }
    if (!unit.getElement(element)) {
        trace(u"qlHtmlOpsClass::hiliteRange: no element");
        return false;
    }
    trace(u"qlHtmlOpsClass::hiliteRange - Getting element");
    trace(u"qlHtmlOpsClass::hiliteRange - Before invalidateRange");
    // Comes before the check below, so it happens even when the new highlight is then refused.
    unpaint(unit);
    if (isRangeHighlightPrevented(range, u"qlHtmlOpsClass::hiliteRange")) return false;
    trace(u"qlHtmlOpsClass::hiliteRange - Before execCommands");
    try {
        auto& savings = colourSavings();
        savings.buttonFlag = disableSelectionButton();
        const auto style = element->style();
        bool scripted = false;
        // The style values are saved before anything recolours the element, as later they would
        // show the highlight itself. Without a style nothing is saved here and the script is
        // passed over, but the commands still run.
        if (style) {
            savings.backgroundColor = style->backgroundColor();
            savings.color = style->color();
            savings.fontSize = style->fontSize();
            // The unit's own page: a unit in a frame is coloured in the frame's page.
            const DocumentPtr document = m_helper.getDocFromElement(element);
            if (document) {
                // Run before the name lookup below, which needs the script's function to be
                // present in the page.
                if (const auto window = document->parentWindow())
                    window->execScript(html::kHiliteRangeScript, u"javascript");
                const auto bookmark = range->getBookmark();
                const auto script = document->script();
                const auto id = script ? script->getIDsOfNames(u"_qlHiliteRange") : std::nullopt;
                // The order of the tests guards the dereferences: Invoke runs only with both a
                // bookmark and an id, and any missing piece leaves the commands to do the work.
                scripted = bookmark && id &&
                           script->Invoke(*id, {m_bgColorText, m_fgColorText, *bookmark});
            }
        }
        // The commands colour as the script does: the way when the page cannot run it.
        if (!scripted) {
            range->execCommand(u"BackColor", false, m_bgColorText);
            range->execCommand(u"ForeColor", false, m_fgColorText);
        }
    } catch (const std::exception& error) {
        // Savings already written stay as they are when a later step raises.
        traceError(u"qlHtmlOpsClass::hiliteRange - execCommands exception: " +
                   text::FromUtf8(error.what()));
        return false;
    }
    trace(u"qlHtmlOpsClass::hiliteRange - end");
    return true;
}

}  // namespace vl::htmlctrl
