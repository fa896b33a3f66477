/*
 * Fetches a page on another thread, parses it and paints it, with one state object shared between
 * the control and the page it shows. Navigate starts a fetch, whose outcome is posted to the
 * calling thread and goes through Arrived to Show, the one place that replaces the page. The
 * state's mutex guards address, page and busy flag. Two checks keep stale outcomes out: the
 * generation number and the weak reference to alive_.
 */
#include "platform/forms/browser/web_browser.h"

#include "platform/base/text.h"
#include "platform/forms/browser/page_fetch.h"
#include "platform/forms/late_binding.h"
#include "platform/forms/twips.h"
#include "platform/gdi/dc.h"
#include "platform/html/browser/browser_window.h"
#include "platform/html/browser/page_painter.h"
#include "platform/html/browser_state.h"
#include "platform/html/document.h"
#include "platform/win/message_queue.h"

namespace vl::forms {
namespace {

// Works in one pass over the input, so the "&" of an inserted entity is not escaped again: "<b>&"
// becomes "&lt;b&gt;&amp;".
std::u16string Escaped(std::u16string_view text) {
    std::u16string out;
    for (const char16_t c : text) {
        switch (c) {
            case u'&':
                out += u"&amp;";
                break;
            case u'<':
                out += u"&lt;";
                break;
            case u'>':
                out += u"&gt;";
                break;
            case u'"':
                out += u"&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// What a failed fetch shows: the address and the reason, as text (never as markup).
std::string ErrorPage(const std::u16string& url, const std::u16string& reason) {
    return text::ToUtf8(
        u"<html><head><title>Cannot show the page</title></head><body>"
        u"<p>The page cannot be shown.</p><p>" +
        Escaped(url) + u"</p><p>" + Escaped(reason) + u"</p></body></html>");
}

}  // namespace

WebBrowser::WebBrowser(const ControlSite& site)
    : Control(site, ControlKind::WebBrowser),
      state_(std::make_shared<html::detail::BrowserState>()),
      alive_(std::make_shared<WebBrowser*>(this)) {}

WebBrowser::~WebBrowser() {
    fetch_.reset();  // cancels a fetch still running and waits for its thread
}

// The old fetch ends first, but its outcome may already be in the queue. Raising the generation
// disowns it: a closure posted under 1 finds 2 and does nothing.
void WebBrowser::Navigate(std::u16string_view url) {
    fetch_.reset();
    ++generation_;
    // Shown on the spot, so DocumentComplete runs before Navigate returns.
    if (text::EqualsNoCase(url, u"about:blank")) {
        Show(u"about:blank", "");
        return;
    }
    {
        // Only the flag changes here; the old page and its address stay until the new one arrives.
        std::lock_guard lock(state_->mutex);
        state_->busy = true;
    }
    const auto thread = win::CurrentThreadId();
    // The fetch's thread may post at once, so this thread needs its queue before the fetch starts.
    win::EnsureMessageQueue();
    fetch_ = std::make_unique<browser::PageFetch>(
        std::u16string(url),
        [thread, generation = generation_,
         alive = std::weak_ptr<WebBrowser*>(alive_)](browser::FetchedPage page) {
            // Both checks run on the thread that called Navigate, not on the fetch's, and the
            // control is reached only through the weak reference.
            win::PostClosure(thread, [generation, alive, page = std::move(page)]() mutable {
                const auto self = alive.lock();
                if (self && (*self)->generation_ == generation) (*self)->Arrived(std::move(page));
            });
        });
}

// A failure takes the same path as a success: LocationURL names the failed address and
// DocumentComplete runs for it too.
void WebBrowser::Arrived(browser::FetchedPage page) {
    if (page.error.empty())
        Show(page.url, page.markup, page.contentType);
    else
        Show(page.url, ErrorPage(page.url, page.error));
}

void WebBrowser::Show(const std::u16string& url, std::string_view markup,
                      std::string_view contentType) {
    auto page = html::Document::Parse(markup, url, contentType)->tree();
    page->host = state_;
    if (!state_->window && hWnd())
        state_->window = std::make_shared<html::detail::DocumentWindow>(hWnd());
    {
        // Page, address and flag change under one lock, so a reader that sees Busy false also
        // finds the new address. The event comes after the lock is released, because a handler may
        // call LocationURL or Navigate, which take the same mutex.
        std::lock_guard lock(state_->mutex);
        state_->document = std::move(page);
        state_->url = url;
        state_->busy = false;
    }
    Invalidate();
    Raise(DocumentComplete, url);
}

std::u16string WebBrowser::LocationURL() const {
    std::lock_guard lock(state_->mutex);
    return state_->url;
}

std::u16string WebBrowser::LocationName() const {
    const auto page = Document();
    const auto title = page ? page->title() : std::nullopt;
    return title && !title->empty() ? *title : LocationURL();
}

bool WebBrowser::Busy() const {
    std::lock_guard lock(state_->mutex);
    return state_->busy;
}

// Each call wraps the same page tree in a new Document, so compare pages by content, not by
// pointer.
std::shared_ptr<html::Document> WebBrowser::Document() const {
    auto page = state_->page();
    return page ? std::make_shared<html::Document>(std::move(page)) : nullptr;
}

void WebBrowser::Paint(gdi::DC& dc) const {
    const win::RECT area{0, 0, TwipsToPixelsX(Width()), TwipsToPixelsY(Height())};
    // A page shown before the control had a window is left white here, as is the time before the
    // first page.
    if (auto page = state_->page(); page && state_->window)
        html::detail::PaintPage(dc, *page, area);
    else
        dc.FillRect(area, gdi::Brush::Solid(RGB(255, 255, 255)));
}

bool WebBrowser::GetOwn(std::u16string_view name, com::Variant& out) const {
    if (IsMember(name, u"LocationURL"))
        out = com::Variant(LocationURL());
    else if (IsMember(name, u"LocationName"))
        out = com::Variant(LocationName());
    else if (IsMember(name, u"Busy"))
        out = com::Variant(Busy());
    else
        return false;
    return true;
}

}  // namespace vl::forms
