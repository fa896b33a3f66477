/*
 * Answers questions about the browser around a page and hands out a page's embedded objects one by
 * one. The classes are thin handles over a shared BrowserState: next wraps an entry, asWebBrowser
 * turns it into a WebBrowser, and Document wraps the page shown. Each query first asks Faulted and
 * gives an empty answer when its operation is faulted.
 */
#include "platform/html/web_browser.h"

#include "platform/html/browser_state.h"
#include "platform/html/document.h"
#include "platform/html/view.h"

namespace vl::html {

using detail::Faulted;

WebBrowser::WebBrowser(std::shared_ptr<detail::BrowserState> state) : state_(std::move(state)) {}

std::optional<bool> WebBrowser::Busy() const {
    if (Faulted(Op::WebBrowserBusy)) return std::nullopt;
    std::lock_guard lock(state_->mutex);
    return state_->busy;
}

std::optional<long> WebBrowser::Top() const {
    if (Faulted(Op::WebBrowserTop)) return std::nullopt;
    // Without a window the position comes from the parent's layout; the parent is held weakly, and
    // once it is gone the answer is 0, not empty.
    if (state_->window) return state_->window->frameTopOnScreen();
    const auto parent = state_->parent.lock();
    if (!parent) return 0;
    const detail::View view(*parent);
    return view.clientBox(view.layout().elementBox(state_->frameElement)).top;
}

std::shared_ptr<html::Document> WebBrowser::Document() const {
    if (Faulted(Op::WebBrowserDocument)) return nullptr;
    auto page = state_->page();
    if (!page) return nullptr;
    return std::make_shared<html::Document>(std::move(page));
}

std::optional<std::u16string> WebBrowser::LocationURL() const {
    if (Faulted(Op::WebBrowserLocationUrl)) return std::nullopt;
    std::lock_guard lock(state_->mutex);
    return state_->url;
}

EmbeddedObject::EmbeddedObject(std::shared_ptr<detail::BrowserState> browser)
    : browser_(std::move(browser)) {}

std::shared_ptr<WebBrowser> EmbeddedObject::asWebBrowser() const {
    if (Faulted(Op::EmbeddedObjectAsWebBrowser) || !browser_) return nullptr;
    return std::make_shared<WebBrowser>(browser_);
}

EmbeddedObjects::EmbeddedObjects(std::vector<std::shared_ptr<detail::BrowserState>> objects)
    : objects_(std::move(objects)) {}

// A null entry still gives an object, so null means the end or a fault; a faulted call leaves
// next_ where it was.
std::shared_ptr<EmbeddedObject> EmbeddedObjects::next() {
    if (Faulted(Op::EmbeddedObjectsNext) || next_ >= objects_.size()) return nullptr;
    return std::make_shared<EmbeddedObject>(objects_[next_++]);
}

}  // namespace vl::html
