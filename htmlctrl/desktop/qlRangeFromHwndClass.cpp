/*
 * Fills a unit record with the text to read when just a browser window is known. build gets the
 * window's page and looks for a selection; readSelection turns one into a range and an element,
 * and with none the work passes to buildWithNoSelection. That takes the top page or, when it is
 * not readable, its embedded frames, and both ways rest on getFirstSpeakableElement. The page with
 * the selection travels in m_selectionDocument, which build must set before readSelection runs.
 * setPrefs belongs before a build, since the speakable tags come from the prefs.
 */
#include "htmlctrl/desktop/qlRangeFromHwndClass.h"

#include "htmlctrl/contained.h"
#include "htmlctrl/qlAdjustClass.h"
#include "htmlctrl/qlDebugLogClass.h"
#include "htmlctrl/qlSwitchesClass.h"
#include "htmlctrl/string_functions.h"
#include "platform/html/document.h"
#include "platform/html/web_browser.h"

namespace vl::htmlctrl {
namespace {

bool FailHwndBuild(std::u16string_view exitTrace) {
    traceExitError(exitTrace);
    return false;
}

}  // namespace

// The pointer is kept, not a copy, so the prefs must outlive this object or be replaced by another
// call.
bool qlRangeFromHwndClass::setPrefs(const qlPrefsClass* prefs) {
    m_prefs = prefs;
    m_ops.setPrefs(prefs);
    return true;
}

// The record is cleared first, so an early failure leaves nothing of a former unit in it. A page
// without a selection is no error: the answer of buildWithNoSelection is handed back as it is.
bool qlRangeFromHwndClass::build(win::HWND window, qlHtmlInfoClass& unit) {
    trace(u"qlRangeFromHwndClass::build - enter");
    unit.clear();
    DocumentPtr document;
    if (!m_ops.ihtmlDocFromHwnd(window, document))
        return FailHwndBuild(u"qlRangeFromHwndClass::build - failed getting html doc from window");
    trace(u"qlRangeFromHwndClass::build - looking for selection");
    DocumentPtr found;
    if (!m_ops.findDocWithSelection(document, found)) {
        trace(u"qlRangeFromHwndClass::build - no doc found with selection");
        return buildWithNoSelection(window, document, unit);
    }
    m_selectionDocument = std::move(found);
    trace(u"qlRangeFromHwndClass::build - found doc with selection");
    RangePtr range;
    ElementPtr parent;
    if (!readSelection(range, parent)) return false;
    // Without the element the record has no markup or bounds, and word highlighting of the
    // unit would stop without a word: no unit rather than a half-made one.
    if (!unit.buildFromElement(parent)) {
        unit.clear();
        return FailHwndBuild(u"qlRangeFromHwndClass::build - buildFromElement failed");
    }
    unit.setHwnd(window);
    // This has to follow buildFromElement, which gives the record the element's own range. The
    // selection's range replaces it; otherwise the unit would be the whole element.
    unit.setRange(range);
    unit.setDocument(m_selectionDocument);
    unit.setFromPoint(false);
    traceExit(u"qlRangeFromHwndClass::build");
    return true;
}

bool qlRangeFromHwndClass::readSelection(RangePtr& range, ElementPtr& parent) const {
    const auto selection = Contained(std::shared_ptr<html::Selection>(),
                                     [&] { return m_selectionDocument->selection(); });
    if (!selection) return FailHwndBuild(u"qlRangeFromHwndClass::build - failed get_selection");
    const auto created = Contained(std::shared_ptr<html::SelectionRange>(),
                                   [&] { return selection->createRange(); });
    const RangePtr selected =
        created ? Contained(RangePtr(), [&] { return created->asTextRange(); }) : RangePtr();
    if (!selected) return FailHwndBuild(u"qlRangeFromHwndClass::build - failed raw_createRange");
    // The start is sought on a duplicate, because collapsing the range itself would hand the
    // caller an empty one. The start matters when a selection runs over two paragraphs: the parent
    // of the whole range would be the element around both, while the parent of its start lies in
    // the first.
    const RangePtr start = m_helper.duplicateRange(selected);
    if (!start) return FailHwndBuild(u"qlRangeFromHwndClass::build - duplicate(1) failed");
    if (!m_helper.collapseRange(start, 1))
        return FailHwndBuild(u"qlRangeFromHwndClass::build - collapse(1) failed");
    parent = m_helper.getRangeParent(start);
    if (!parent) return FailHwndBuild(u"qlRangeFromHwndClass::build - failed raw_parentElement");
    range = selected;
    return true;
}

bool qlRangeFromHwndClass::buildWithNoSelection(win::HWND window, const DocumentPtr& document,
                                                qlHtmlInfoClass& unit) {
    trace(u"qlRangeFromHwndClass::buildWithNoSelection - enter");
    if (qlBuildOptions().requireSelectionForBuild()) return false;
    unit.clear();
    if (m_ops.isDocReadable(document)) return buildFromTopDocument(window, document, unit);
    trace(u"qlRangeFromHwndClass::buildWithNoSelection - top doc not readable");
    return buildFromFrames(window, document, unit);
}

bool qlRangeFromHwndClass::buildFromTopDocument(win::HWND window, const DocumentPtr& document,
                                                qlHtmlInfoClass& unit) {
    constexpr std::u16string_view kName = u"qlRangeFromHwndClass::buildWithNoSelection - ";
    const auto name = [&](std::u16string_view what) {
        return std::u16string(kName) + std::u16string(what);
    };
    trace(name(u"top doc readable"));
    ElementPtr element;
    if (!getFirstSpeakableElement(document, element))
        return FailHwndBuild(name(u"getfirstspeakableelement failed"));
    const std::u16string tag = m_helper.getTag(element).value_or(u"");
    const std::u16string html = m_helper.getInnerHtml(element).value_or(u"");
    const std::u16string text = m_helper.getInnerText(element).value_or(u"");
    trace(name(u"got element") + u": " + tag);
    trace(name(u"html") + u": " + html);
    trace(name(u"text") + u": " + text);
    RangePtr range;
    if (!unit.buildFromElement(element) || !unit.getRange(range)) {
        unit.clear();
        return FailHwndBuild(name(u"buildFromElement failed"));
    }
    unit.setFromPoint(false);
    qlAdjustClass adjust;
    adjust.setPrefs(m_prefs);
    // The order counts: blank words are skipped while the range still has words, so the collapse
    // lands on the first real one and the sentence is made from there. The shortened range then
    // replaces the whole element's range in the record.
    adjust.skipLeadingBlankWords(range);
    m_helper.collapseRange(range, 1);
    m_ops.getCleanSentenceRange(range, false);
    unit.setRange(range);
    unit.setHwnd(window);
    traceExit(name(u"success on top doc"));
    return true;
}

// Here the unit stays the whole element, with no sentence cut out of it. The objects come from the
// given page; frames inside its frames are not enumerated in turn.
bool qlRangeFromHwndClass::buildFromFrames(win::HWND window, const DocumentPtr& document,
                                           qlHtmlInfoClass& unit) {
    constexpr std::u16string_view kName = u"qlRangeFromHwndClass::buildWithNoSelection - ";
    if (!document) return FailHwndBuild(std::u16string(kName) + u"QI:OleContainer failed");
    auto objects = Contained(std::shared_ptr<html::EmbeddedObjects>(),
                             [&] { return document->embeddedObjects(); });
    if (!objects) return FailHwndBuild(std::u16string(kName) + u"EnumObjects failed");
    bool found = false;
    bool failed = false;
    // The enumerator is run to its end in any case.
    while (const auto object = Contained(EmbeddedPtr(), [&] { return objects->next(); })) {
        // found and failed exclude each other, since either one makes the remaining turns empty.
        // With three frames, the first with nothing to speak and the second building well, the
        // third is fetched but not looked at, and the result is true.
        if (found || failed) continue;
        const BrowserPtr browser = Contained(BrowserPtr(), [&] { return object->asWebBrowser(); });
        if (!browser) continue;  // not a frame: skipped
        const DocumentPtr frameDocument = m_helper.getDocFromBrowser(browser);
        if (!frameDocument) {
            traceExitError(u"qlFromHwndClass::buildWithNoSelection - failed getwebbrowserdoc");
            failed = true;
            continue;
        }
        ElementPtr element;
        // A frame with nothing to speak leaves the turn to the next one, whereas a frame whose
        // document cannot be had, or whose element cannot be built, ends the search with false.
        if (!getFirstSpeakableElement(frameDocument, element)) continue;
        if (!unit.buildFromElement(element)) {
            unit.clear();
            traceExitError(std::u16string(kName) + u"buildFromElement failed");
            failed = true;
            continue;
        }
        unit.setHwnd(window);
        found = true;
    }
    unit.setFromPoint(false);
    return found && !failed;
}

// Walks the page's elements in source order up to the first with a listed tag, a valid element,
// some text and a range. Reaching the end, as on an empty page, gives false without an error trace
// of its own. An element or tag that cannot be read stops the whole walk instead of being passed
// over.
bool qlRangeFromHwndClass::getFirstSpeakableElement(const DocumentPtr& document,
                                                    ElementPtr& out) const {
    out.reset();
    const auto all =
        document ? Contained(CollectionPtr(), [&] { return document->all(); }) : CollectionPtr();
    if (!all) return FailHwndBuild(u"Failed getFirstSpeakableElement -  get_all failed");
    const auto length = Contained(std::optional<long>(), [&] { return all->length(); });
    if (!length)
        return FailHwndBuild(u"Failed getFirstSpeakableElement -  collection::get_length failed");
    for (long i = 0; i < *length; ++i) {
        const ElementPtr element = Contained(ElementPtr(), [&] { return all->item(i); });
        if (!element)
            return FailHwndBuild(
                u"Failed getFirstSpeakableElement -  failed getting element dispatch interface");
        const auto tag = m_helper.getTag(element);
        if (!tag)
            return FailHwndBuild(u"Failed getFirstSpeakableElement - Failed getting tag type");
        if (!prefs().isListed(*tag, u"speakseek") || !m_ops.isValidElement(element)) continue;
        std::u16string text = m_helper.getInnerText(element).value_or(u"");
        toLowerText(text);
        if (text.empty()) continue;
        // What the page hides keeps its text but has no part of the page to read from.
        if (!m_helper.getElementRange(element)) continue;
        out = element;
        return true;
    }
    return false;
}

}  // namespace vl::htmlctrl
