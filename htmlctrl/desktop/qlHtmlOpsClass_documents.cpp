// Document access of qlHtmlOpsClass: documents of browser windows, busy browsers, and the
// document that holds the user's selection.
#include "htmlctrl/contained.h"
#include "htmlctrl/desktop/qlWindowFinderClass.h"
#include "htmlctrl/qlDebugLogClass.h"
#include "htmlctrl/qlHtmlOpsClass.h"
#include "htmlctrl/string_functions.h"
#include "platform/base/text.h"
#include "platform/html/browser/document_from_window.h"
#include "platform/win/window.h"
#include "platform/win/window_messages.h"
#include "platform/win/window_walk.h"

namespace vl::htmlctrl {
namespace {

// Limits the wait for one window; a walk over several unresponsive browsers can wait this long for
// each.
constexpr std::uint32_t kDocumentRequestMs = 1000;
constexpr long kDeepestFrameSearch = 2;  // the frames of documents this deep are searched
constexpr long kDefaultMaxSelection = 10000;
constexpr std::size_t kReadableCharacters = 5;

// The document message's result for the window: 0 when it fails or times out.
win::LRESULT RequestDocument(win::HWND window) {
    // The timeout and the abort flag keep a hung browser from blocking the calling thread for
    // good.
    const auto sent =
        win::SendMessageTimeout(window, win::RegisterWindowMessage(html::kGetObjectMessage), 0, 0,
                                win::SMTO_ABORTIFHUNG, kDocumentRequestMs);
    return sent ? sent.result : 0;
}

DocumentPtr DocumentOfResult(win::LRESULT result) {
    // A failed conversion ends as a null document, which the callers test for, so a 0 from
    // RequestDocument needs no check of its own.
    return Contained(DocumentPtr(), [&] { return html::ObjectFromLresult(result); });
}

// What is left of the text to read: lower-cased, without blanks and control characters.
std::size_t ReadableLength(std::u16string text) {
    // The text is taken by value because toLowerText changes it in place.
    toLowerText(text);
    return text.size();
}

}  // namespace

bool qlHtmlOpsClass::ihtmlDocFromHwnd(win::HWND window, DocumentPtr& out) const {
    // Emptied first, so every false return leaves the caller without a stale document.
    out.reset();
    trace(u"qlHtmlOpsClass::ihtmlDocFromHwnd - enter");
    if (!win::IsWindow(window)) {
        trace(u"qlHtmlOpsClass::ihtmlDocFromHwnd - not window");
        return false;
    }
    // Tested before the request, so windows of other kinds are never sent the message.
    if (!qlWindowFinder().isIEWindow(window)) {
        trace(u"qlHtmlOpsClass::ihtmlDocFromHwnd - not IE window");
        return false;
    }
    const win::LRESULT result = RequestDocument(window);
    trace(u"qlHtmlOpsClass::ihtmlDocFromHwnd - message sent");
    auto document = DocumentOfResult(result);
    if (!document) {
        traceError(u"Failed: ObjectFromLresult");
        return false;
    }
    out = std::move(document);
    trace(u"qlHtmlOpsClass::ihtmlDocFromHwnd - exit");
    return true;
}

bool qlHtmlOpsClass::ihtmlIsWindowBusy(win::HWND window) const {
    // A window that is gone or is no browser counts as busy, whereas a browser whose document or
    // state cannot be read counts as not busy. Callers that walk over mixed windows must therefore
    // filter them first.
    if (!win::IsWindow(window) || !qlWindowFinder().isIEWindow(window)) return true;
    const auto document = DocumentOfResult(RequestDocument(window));
    if (!document) {
        traceError(u"qlHtmlOpsClass::ihtmlIsWindowBusy:  Failed ObjectFromLresult");
        return false;
    }
    const auto browser = Contained(BrowserPtr(), [&] { return document->browser(); });
    if (!browser) {
        traceError(u"Failed getting WB");
        return false;
    }
    // The optional keeps a failed read apart from a browser that answers false.
    const auto busy = Contained(std::optional<bool>(), [&] { return browser->Busy(); });
    if (!busy) {
        traceError(u"Failed getbusy");
        return false;
    }
    return *busy;
}

bool qlHtmlOpsClass::isAnyBrowserBusy() const {
    bool busy = false;
    win::EnumChildWindows(win::GetDesktopWindow(), [&](win::HWND window) {
        // The isIEWindow test has to come first, because ihtmlIsWindowBusy answers true for other
        // windows and would make any desktop look busy. Returning false from the callback ends the
        // walk at the first busy browser.
        busy = qlWindowFinder().isIEWindow(window) && qlHtmlOpsClass().ihtmlIsWindowBusy(window);
        return !busy;
    });
    return busy;
}

bool qlHtmlOpsClass::findDocWithSelection(const DocumentPtr& document, DocumentPtr& out) const {
    return findDocWithSelectionAt(document, out, 0);
}

// Searches depth first: the document itself, then each frame's document followed by the frames
// inside it. The out parameter is written only when a selection is found.
bool qlHtmlOpsClass::findDocWithSelectionAt(const DocumentPtr& document, DocumentPtr& out,
                                            long depth) const {
    constexpr std::u16string_view kName = u"qlHtmlOpsClass::findDocWithSelection - ";
    const auto line = [&](std::u16string_view what) {
        trace(std::u16string(kName) + std::u16string(what));
    };
    traceInt(u"qlHtmlOpsClass::findDocWithSelection - enter. Recursion#", depth);
    // The caller's loop tests a frame's document before recursing, so with a limit of 2 a document
    // at depth 3 has been tested by the time this call refuses it; what is refused is the search
    // of its own frames.
    if (depth > kDeepestFrameSearch) {
        line(u"recursion termination");
        return false;
    }
    trace(m_helper.getDocumentURL(document).value_or(u""));
    line(u"doesDocHaveSelection?");
    // A null document passes through here as having no selection and is turned away further down.
    if (doesDocHaveSelection(document)) {
        line(u"first document has selection");
        out = document;
        return true;
    }
    line(u"no selection at top level");
    line(u"looking for framed documents");
    if (!document) {
        line(u"QI:OleContainer failed");
        return false;
    }
    auto objects = Contained(std::shared_ptr<html::EmbeddedObjects>(),
                             [&] { return document->embeddedObjects(); });
    if (!objects) {
        line(u"EnumObjects failed");
        return false;
    }
    line(u"enumerating frames");
    line(u"starting enumeration");
    bool found = false;
    for (long count = 0;; ++count) {
        const auto object = Contained(EmbeddedPtr(), [&] { return objects->next(); });
        if (!object) break;
        traceInt(u"qlHtmlOpsClass::findDocWithSelection - frame", count);
        // After a match the remaining objects are only stepped over and traced, so the first match
        // stays in out.
        if (found) continue;
        line(u"not yet found doc");
        BrowserPtr browser;
        try {
            browser = object->asWebBrowser();
        } catch (...) {
            line(u"wb2 QI failed");
        }
        line(u"post wb2 QI");
        // An embedded object that is no browser, whether the query raised or gave null, is skipped
        // and the search goes on.
        if (!browser) continue;
        line(u"QI succeeded");
        const DocumentPtr frameDocument = m_helper.getDocFromBrowser(browser);
        if (!frameDocument) {
            line(u"failed getwebbrowserdoc");
            // Unlike an object that is no browser, a frame without a document ends the search at
            // this level; a calling level carries on with its next frame.
            return false;
        }
        line(u"got wb doc from frame");
        trace(m_helper.getDocumentURL(frameDocument).value_or(u""));
        line(u"url");
        if (doesDocHaveSelection(frameDocument)) {
            line(u"doc has selection");
            out = frameDocument;
            found = true;
            continue;
        }
        if (findDocWithSelectionAt(frameDocument, out, depth + 1)) {
            line(u"found on recurse");
            // A match from deeper down returns at once, without stepping over the remaining
            // objects.
            return true;
        }
        line(u"no selection in doc");
    }
    line(u"post enumeration");
    return found;
}

// Follows the chain from selection to range to parent element and gives up at the first missing
// link. A selection counts when it is text, lies outside the listed input tags, is not too long
// and holds something besides blanks.
bool qlHtmlOpsClass::doesDocHaveSelection(const DocumentPtr& document) const {
    trace(u"doesDocHaveSelection - enter");
    // One step of the test: its call, contained, traced as "fail" when it answers nothing and
    // as `caught` when it raises.
    const auto step = [](auto call, const char16_t* fail, const char16_t* caught) {
        // decltype names the call's type without making the call. The empty value is what remains
        // when the call raises, so callers need just one test for both kinds of failure.
        decltype(call()) value{};
        try {
            value = call();
            if (!value) traceError(fail);
        } catch (...) {
            traceError(caught);
        }
        return value;
    };
    if (!document) return false;
    const auto selection =
        step([&] { return document->selection(); }, u"doesDocHaveSelection - get_selection fail",
             u"doesDocHaveSelection - get_selection catch");
    if (!selection) return false;
    trace(u"doesDocHaveSelection - raw_createRrange");
    const auto created = step([&] { return selection->createRange(); },
                              u"doesDocHaveSelection - raw_createRrange fail",
                              u"doesDocHaveSelection - raw_createRrange error caught");
    if (!created) return false;
    trace(u"doesDocHaveSelection - QI range");
    const RangePtr range =
        step([&] { return created->asTextRange(); }, u"doesDocHaveSelection - QI range fail",
             u"doesDocHaveSelection - QI range error caught");
    if (!range) return false;
    trace(u"doesDocHaveSelection - raw_parentElement");
    const auto parent = step([&] { return range->parentElement(); },
                             u"doesDocHaveSelection - raw_parentElement fail",
                             u"doesDocHaveSelection - raw_parentElement error caught");
    if (!parent) return false;
    const auto tag = m_helper.getTag(parent);
    if (!tag) return false;
    traceText(u"doesDocHaveSelection - parent tag", *tag);
    // Text selected in an element whose tag is listed under inputs does not count as a selection
    // of the document.
    if (prefs().isListed(*tag, u"inputs")) return false;
    // The type is only traced; it has no part in the decision.
    const auto type = Contained(std::optional<std::u16string>(), [&] { return selection->type(); });
    traceText(u"doesDocHaveSelection - selection type", text::Lower(type.value_or(u"")));
    const std::u16string selected = m_helper.getText(range).value_or(u"");
    traceText(u"doesDocHaveSelection - range text", selected);
    const long limit = prefs().getIntDefault(u"limits", u"maxselection", kDefaultMaxSelection);
    traceInt(u"doesDocHaveSelection - threshold", limit);
    // The limit applies to the raw text, blanks included: with the default, 10000 characters pass
    // and 10001 do not.
    if (long(selected.size()) > limit) {
        trace(u"doesDocHaveSelection - selection length exceeded");
        return false;
    }
    // A selection of three spaces has length 3 but leaves 0 readable characters, so it counts as
    // none.
    return ReadableLength(std::move(selected)) > 0;
}

bool qlHtmlOpsClass::isDocReadable(const DocumentPtr& document) const {
    const ElementPtr body = m_helper.getBody(document);
    if (!body) return false;
    auto text = m_helper.getInnerText(body);
    if (!text) {
        trace(u"qlHtmlOpsClass::isDocReadable - innerText failed");
        return false;
    }
    // Blanks do not count towards the minimum: "a b c d" leaves 4 characters and is not readable,
    // while "a b c d e" leaves 5 and is.
    return ReadableLength(std::move(*text)) >= kReadableCharacters;
}

}  // namespace vl::htmlctrl
