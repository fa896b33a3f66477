/*
 * Remembers a unit before it is coloured and takes the colouring off again. store keeps a clone of
 * the unit, its page and the colours of its FONT elements; restore gives them back through
 * uncolour and restoreElementFonts. The pair works by turns: m_stored lets restore run after a
 * complete store, and restore resets it. Style values and the button flag come from colourSavings,
 * which is filled elsewhere, so restore depends on that shared state as well as on its own.
 */
#include "htmlctrl/desktop/qlStoreClass.h"

#include "htmlctrl/contained.h"
#include "htmlctrl/desktop/qlColourSavings.h"
#include "htmlctrl/qlDebugLogClass.h"
#include "htmlctrl/string_functions.h"
#include "platform/html/collection.h"
#include "platform/html/document.h"
#include "platform/html/element.h"
#include "platform/html/element_kinds.h"
#include "platform/html/script_host.h"
#include "platform/html/style.h"
#include "platform/html/text_range.h"

namespace vl::htmlctrl {

bool qlStoreClass::setPrefs(const qlPrefsClass* prefs) {
    m_prefs = prefs;
    m_ops.setPrefs(prefs);
    return true;
}

bool qlStoreClass::store(const qlHtmlInfoClass& unit) {
    trace(u"qlStoreClass::store - enter");
    ElementPtr element;
    if (!unit.getElement(element)) {
        trace(u"qlStoreClass::store -  Failed getting info obj element");
        return false;
    }
    // The colours have to be read while the page still shows its own, so store must run before the
    // unit is coloured. The result is not checked, because a unit without FONT elements is stored
    // just as well.
    storeElementFonts(element);
    m_stored = false;
    m_unit.clone(unit);
    ElementPtr storedElement;
    m_document.reset();
    // Taken from the element and not from the window, so a unit in a frame gets the frame's page,
    // which uncolourByScript needs later.
    if (m_unit.getElement(storedElement)) m_document = m_helper.getDocFromElement(storedElement);
    if (!m_document) {
        trace(u"qlStoreClass::store -  getDocFromElement failed");
        return false;
    }
    const auto read = m_helper.getDocumentURL(m_document);
    if (!read) {
        trace(u"qlStore::store  - failed getDocumentURL");
        return false;
    }
    const std::u16string& url = *read;
    trace(u"qlStore::store  - get_url: " + url);
    // The list decides the trace text and nothing else; an editable page is stored like another.
    trace(prefs().isPrefixListed(url, u"editurls") ? u"qlStoreClass::store -  is editable HTML"
                                                   : u"qlStoreClass::store -  NOT editable HTML");
    // Set last, after the element, page and address have been had, so restore refuses a store that
    // broke off halfway.
    m_stored = true;
    trace(u"qlStoreClass::store -  exit");
    return true;
}

bool qlStoreClass::storeElementFonts(const ElementPtr& element) {
    trace(u"qlStoreClass::storeElementFonts - enter");
    // A new store drops the colours of the one before, so restore has to come between two stores.
    m_fonts.clear();
    if (!element) {
        trace(u"qlStoreClass::storeElementFonts - NULL element");
        return false;
    }
    trace(u"qlStoreClass::storeElementFonts - pre storeFont");
    // The collection below holds the descendants but not the element itself, which may be a FONT
    // too.
    storeFont(element);
    // Every FONT below the element: colouring overwrites nested ones too.
    const auto below = Contained(CollectionPtr(), [&] { return element->all(); });
    if (!below) {
        trace(u"qlStoreClass::storeElementFonts - get_children failed");
        return false;
    }
    const auto length = Contained(std::optional<long>(), [&] { return below->length(); });
    if (!length) {
        trace(u"qlStoreClass::storeElementFonts - get_length failed");
        return false;
    }
    traceInt(u"qlStoreClass::storeElementFonts - got children", *length);
    for (long i = 0; i < *length; ++i) {
        const auto child = Contained(ElementPtr(), [&] { return below->item(i); });
        if (!child) {
            trace(u"qlStoreClass::storeElementFonts - element dispatch null");
            continue;
        }
        storeFont(child);
    }
    trace(u"qlStoreClass::storeElementFonts - exit");
    return true;
}

bool qlStoreClass::storeFont(const ElementPtr& element) {
    trace(u"qlStoreClass::storeFont - enter");
    std::u16string tag = m_helper.getTag(element).value_or(u"");
    toLowerText(tag);
    if (tag != u"font") {
        trace(u"qlStoreClass::storeFont - not font tag: " + tag);
        return false;
    }
    auto font = Contained(std::shared_ptr<html::FontElement>(), [&] { return element->asFont(); });
    if (!font) {
        trace(u"qlStoreClass::storeFont - exit FALSE");
        return false;
    }
    // A colour that cannot be read is not listed, so restoring does not touch that element. The
    // result is still true: it tells that the element is a FONT, not that something was stored.
    // The colour is read before the pointer is moved into the list, which from then on shares
    // ownership of the element.
    const auto color = Contained(std::optional<std::u16string>(), [&] { return font->color(); });
    if (color) {
        trace(u"qlStoreClass::storeFont - color string: " + *color);
        m_fonts.push_back({std::move(font), *color});
        traceInt(u"qlStoreClass::storeFont - stored element count updated", long(m_fonts.size()));
    }
    trace(u"qlStoreClass::storeFont - exit TRUE");
    return true;
}

bool qlStoreClass::restoreElementFonts() {
    trace(u"qlStoreClass::restoreElementFonts - enter");
    if (m_fonts.empty()) {
        trace(u"qlStoreClass::restoreElementFonts - no matching stored elements");
        return false;
    }
    for (std::size_t i = 0; i < m_fonts.size(); ++i) {
        traceInt(u"qlStoreClass::restoreElementFonts - restoring color for element", long(i));
        trace(u"qlStoreClass::restoreElementFonts - restore color to: " + m_fonts[i].color);
        // One element that fails does not keep the others from getting their colours back. The
        // list is emptied afterwards in either case, so there is no second try, and the method
        // returns true.
        const bool restored =
            Contained(false, [&] { return m_fonts[i].element->setColor(m_fonts[i].color); });
        trace(restored ? u"qlStoreClass::restoreElementFonts - color restore OK"
                       : u"qlStoreClass::restoreElementFonts - color restore failed");
    }
    m_fonts.clear();
    trace(u"qlStoreClass::restoreElementFonts - exit");
    return true;
}

bool qlStoreClass::uncolour() {
    RangePtr range;
    if (!m_unit.getRange(range)) {
        trace(u"qlStoreClass::restore - failed getting range");
        return false;
    }
    trace(u"qlStoreClass::restore got a range");
    // Such a range was never coloured: nothing to take off.
    if (m_ops.isRangeHighlightPrevented(range, u"qlStoreClass::restore")) return false;
    ElementPtr element;
    m_unit.getElement(element);
    const auto style =
        element ? Contained(std::shared_ptr<html::Style>(), [&] { return element->style(); })
                : nullptr;
    // The commands take the colouring off as well as the page's script does: the way back when
    // the page has no script, or its script fails.
    const auto byCommands = [&] {
        return Contained(false, [&] {
            range->execCommand(u"BackColor", false, u"");
            range->execCommand(u"ForeColor", false, u"");
            return true;
        });
    };
    // Without an element or its style there is nowhere to put the saved style values, so the
    // commands are the whole job and their outcome is the result. With a style, the script is
    // tried first, the commands step in if it fails, and the saved values are written last, over
    // whatever either of them left on the element.
    if (!style) return byCommands();
    const bool scripted = uncolourByScript(range);
    if (!scripted) byCommands();
    const auto& savings = colourSavings();
    Contained(false, [&] {
        style->setBackgroundColor(savings.backgroundColor.value_or(u""));
        style->setColor(savings.color.value_or(u""));
        style->setFontSize(savings.fontSize.value_or(u""));
        return true;
    });
    // Reached whenever the element has a style, even if the script failed and the commands had to
    // step in.
    return true;
}

// Three steps that build on one another: the script text is run in the page, the function is
// looked up there by name, and it is called with the unit's place. The lookup must follow the run,
// so that a function the script defines can be found. A false from one of them sends uncolour to
// its commands.
bool qlStoreClass::uncolourByScript(const RangePtr& range) {
    // The unit's own page: a unit in a frame was coloured in the frame's page.
    if (!m_document) return false;
    const auto window =
        Contained(std::shared_ptr<html::HtmlWindow>(), [&] { return m_document->parentWindow(); });
    if (!window || !Contained(false, [&] {
            return window->execScript(html::kUnhiliteRangeScript, u"javascript");
        })) {
        traceError(u"Failed execScript");
        return false;
    }
    const auto script =
        Contained(std::shared_ptr<html::ScriptObject>(), [&] { return m_document->script(); });
    const auto id = script ? Contained(std::optional<long>(),
                                       [&] { return script->getIDsOfNames(u"_qlUnhiliteRange"); })
                           : std::nullopt;
    if (!id) {
        traceError(u"Failed GetIDsOfNames");
        return false;
    }
    // The place is passed as a bookmark string, which has a meaning just within the document it
    // was taken from; hence the call into the unit's own page.
    const auto bookmark =
        Contained(std::optional<std::u16string>(), [&] { return range->getBookmark(); });
    if (!bookmark || !Contained(false, [&] { return script->Invoke(*id, {*bookmark}); })) {
        traceError(u"Failed Invoke");
        return false;
    }
    return true;
}

bool qlStoreClass::restore(bool /*colourOnly*/) {
    trace(u"qlStoreClass::restore - enter");
    // A second restore without a new store stops here, so the page is not uncoloured twice.
    if (!m_stored) {
        trace(u"qlStoreClass::restore - no matching stored data");
        return false;
    }
    const bool uncoloured = uncolour();
    // Whatever happened to the page's colouring, the user's setting and the FONT colours are
    // given back and the store is emptied.
    if (colourSavings().buttonFlag) enableSelectionButton();
    m_stored = false;
    trace(u"pre restoreElementFonts");
    // This comes after uncolour, because the ForeColor command can itself change FONT elements;
    // run earlier, the colours given back could be overwritten. Its result is dropped, since false
    // merely means that there were no FONT colours to give back, and the caller gets the answer of
    // uncolour.
    restoreElementFonts();
    trace(u"qlStoreClass::restore - exit");
    return uncoloured;
}

}  // namespace vl::htmlctrl
