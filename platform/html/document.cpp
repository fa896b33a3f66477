/*
 * Hands out the parts of a parsed page as small objects that all share one tree, so a change made
 * through one of them, such as emptying the selection, shows in the others. The accessors that
 * have an operation code ask Faulted before they touch the tree, and answer null, nullopt or false
 * when it reports a fault. Shared lists and the selection's change are handled under the tree's
 * mutex.
 */
#include "platform/html/document.h"

#include "platform/html/browser_state.h"
#include "platform/html/collection.h"
#include "platform/html/node_text.h"
#include "platform/html/page_geometry.h"
#include "platform/html/text_range.h"
#include "platform/html/tree.h"
#include "platform/html/web_browser.h"

namespace vl::html {

using detail::Faulted;

std::shared_ptr<Document> Document::Parse(std::string_view html, std::u16string url,
                                          std::string_view contentType) {
    // Parsing happens only here: Element::document wraps the same tree through the constructor,
    // without reading the bytes again.
    return std::make_shared<Document>(detail::Tree::Parse(html, std::move(url), contentType));
}

Document::Document(std::shared_ptr<detail::Tree> tree) : tree_(std::move(tree)) {}

std::optional<std::u16string> Document::url() const {
    if (Faulted(Op::DocumentUrl)) return std::nullopt;
    return tree_->url();
}

std::optional<std::u16string> Document::title() const {
    if (Faulted(Op::DocumentTitle)) return std::nullopt;
    // A page without a title answers "", so nullopt is left to mean a fault alone.
    if (tree_->title() == detail::kNoNode) return u"";
    return detail::CollapsedText(*tree_, tree_->title());
}

std::shared_ptr<Element> Document::body() const {
    // Null stands both for a fault and for a page without a body; the fault is asked about first
    // in either case.
    if (Faulted(Op::DocumentBody) || tree_->body() == detail::kNoNode) return nullptr;
    return std::make_shared<Element>(tree_, tree_->body());
}

std::shared_ptr<Element> Document::documentElement() const {
    if (Faulted(Op::DocumentElement) || tree_->root() == detail::kNoNode) return nullptr;
    return std::make_shared<Element>(tree_, tree_->root());
}

std::shared_ptr<ElementCollection> Document::all() const {
    if (Faulted(Op::DocumentAll)) return nullptr;
    const auto elements = tree_->elements();
    return std::make_shared<ElementCollection>(
        tree_, std::vector<std::uint32_t>(elements.begin(), elements.end()));
}

std::shared_ptr<Selection> Document::selection() const {
    if (Faulted(Op::DocumentSelection)) return nullptr;
    // The selection object copies nothing: it reads the tree's selection at each call, so it
    // follows later changes.
    return std::make_shared<Selection>(tree_);
}

std::vector<ScrollRequest> Document::scrollRequests() const {
    std::vector<ScrollRequest> out;
    // The requests are copied in the tree's order and stay there, so asking twice gives them
    // twice.
    for (const auto& s : tree_->scrolls)
        out.push_back({long(s.start), long(s.end), s.alignToTop});
    return out;
}

std::shared_ptr<WebBrowser> Document::browser() const {
    if (Faulted(Op::DocumentBrowser)) return nullptr;
    // The tree does not keep its browser alive: once the browser is gone, lock() gives null and so
    // does this call.
    auto host = tree_->host.lock();
    if (!host) return nullptr;
    return std::make_shared<WebBrowser>(std::move(host));
}

std::shared_ptr<EmbeddedObjects> Document::embeddedObjects() const {
    if (Faulted(Op::DocumentEmbeddedObjects)) return nullptr;
    std::vector<std::shared_ptr<detail::BrowserState>> objects;
    // The list must not change while it is walked. An embedding without a browser is copied as a
    // null entry, where FrameElement::browser passes over it.
    std::lock_guard lock(tree_->sharedStateMutex);
    for (const auto& e : tree_->embeddings)
        objects.push_back(e.browser);
    return std::make_shared<EmbeddedObjects>(std::move(objects));
}

std::shared_ptr<HtmlWindow> Document::parentWindow() const {
    if (Faulted(Op::DocumentParentWindow)) return nullptr;
    return std::make_shared<HtmlWindow>(tree_);
}

std::shared_ptr<ScriptObject> Document::script() const {
    if (Faulted(Op::DocumentScript)) return nullptr;
    if (tree_->scripts.support == ScriptSupport::NoScriptEngine) return nullptr;
    return std::make_shared<ScriptObject>(tree_);
}

void Document::setScriptSupport(ScriptSupport support) {
    // The switch lives in the shared tree, so it holds for every Document over it from the next
    // script() call on.
    tree_->scripts.support = support;
}

Selection::Selection(std::shared_ptr<detail::Tree> tree) : tree_(std::move(tree)) {}

std::optional<std::u16string> Selection::type() const {
    if (Faulted(Op::SelectionType)) return std::nullopt;
    switch (tree_->selection.kind) {
        case detail::SelectionKind::Text:
            return u"Text";
        case detail::SelectionKind::Control:
            return u"Control";
        default:
            return u"None";
    }
}

std::shared_ptr<SelectionRange> Selection::createRange() const {
    if (Faulted(Op::SelectionCreateRange)) return nullptr;
    const auto& s = tree_->selection;
    // A control selection gives a range of that one element. A caret gives a text range with equal
    // ends: a selection from 5 to 12, once emptied, gives 5 to 5.
    if (s.kind == detail::SelectionKind::Control)
        return std::make_shared<ControlRange>(tree_, std::vector<std::uint32_t>{s.control});
    return std::make_shared<TextRange>(tree_, s.start, s.end);
}

bool Selection::empty() {
    if (Faulted(Op::SelectionEmpty)) return false;
    std::unique_lock lock(tree_->sharedStateMutex);
    auto& s = tree_->selection;
    s.kind = detail::SelectionKind::None;
    s.end = s.start;
    s.control = detail::kNoNode;
    // The mutex is given up before the repaint is asked for, so that code reached from there may
    // take it.
    lock.unlock();
    detail::AskForRepaint(*tree_);
    return true;
}

}  // namespace vl::html
