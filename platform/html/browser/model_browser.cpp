/*
 * Parses a page and the pages of its frames into trees, then puts the result into a state shared
 * with the window's handlers, which paint it and hand it to callers. A navigation runs through
 * Load, FrameLoader and the page source it is given, and takes the state's mutex only once the
 * whole tree is built, so the earlier page stays on show until then. A tree points back to the
 * browser state that hosts it, and shows() climbs those links to tell whether a SELECT belongs to
 * this browser before a control window is built for it.
 */
#include "platform/html/browser/model_browser.h"

#include <algorithm>
#include <optional>

#include "platform/desktop/shell_windows.h"
#include "platform/gdi/window_paint.h"
#include "platform/html/browser/browser_window.h"
#include "platform/html/browser/document_from_window.h"
#include "platform/html/browser/page_accessible.h"
#include "platform/html/browser/page_painter.h"
#include "platform/html/browser_state.h"
#include "platform/html/font_metrics.h"
#include "platform/html/node_text.h"
#include "platform/html/page_geometry.h"
#include "platform/win/window.h"
#include "platform/win/window_messages.h"

namespace vl::html::model {
namespace {

constexpr win::UINT kListBoxItemHeight = 0x01A1;  // LB_GETITEMHEIGHT

// The tree refers to its host weakly, so a page that a caller keeps does not keep its browser
// state alive. Browser::shows depends on this link being set.
std::shared_ptr<detail::Tree> Load(std::u16string url, std::string_view html,
                                   const std::shared_ptr<detail::BrowserState>& browser,
                                   std::string_view contentType = {}) {
    auto page = Document::Parse(html, std::move(url), contentType)->tree();
    page->host = browser;
    return page;
}

// The href of the page's first BASE that has one, as written; empty when none.
std::u16string BaseOf(const detail::Tree& page) {
    for (const detail::NodeId e : page.elements())
        if (page.node(e).tag == u"BASE")
            if (const auto* href = page.attribute(e, u"href")) return *href;
    return {};
}

// Loads the frames of one page, and theirs, depth first, within the bounds of one navigation.
// Each frame is weighed by what its src names before that is read: a page that holds the frame
// or one past the bytes left is refused unread, and a page shown again is not read again.
class FrameLoader {
public:
    // Only a reference to the page source is kept, so the source must outlive the loader.
    explicit FrameLoader(const FramePages& pages) : pages_(pages) {}

    // `holders` are the page and the pages that hold it, the page's last.
    void Load(const detail::Tree& page, std::vector<PagePlace>& holders) {
        std::optional<std::u16string> base;  // found at the first frame
        for (const auto& embedding : page.embeddings) {
            const auto& frame = embedding.browser;
            if (!frame) continue;
            const auto* src = page.attribute(embedding.element, u"src");
            const std::u16string url = src ? *src : u"";
            {
                // The address is set before the limits are checked, so a frame that is refused a
                // page still tells what it was meant to show.
                std::lock_guard lock(frame->mutex);
                frame->url = url;
            }
            // The top page is loaded with one holder, so its frames are at depth 1. A page 16
            // frames down has 17 holders, and 17 > 16 leaves its own frames without pages.
            if (int(holders.size()) > kMaxFrameDepth || framesLeft_ <= 0) continue;
            // Every frame looked at counts, whatever it names: finding what it names costs too.
            --framesLeft_;
            if (!base) base = BaseOf(page);
            auto found = pages_(url, holders.back().place, *base);
            // A page that is among those holding the frame would hold itself without end.
            if (!found || found->bytes > bytesLeft_ ||
                std::ranges::any_of(holders, [&](const PagePlace& holder) {
                    return holder.identity == found->identity;
                }))
                continue;
            const auto markup = Markup(*found);
            // Weighed again, because the markup as read can differ in size from what was found, as
            // with a file that stat shows empty. The size is charged for each frame that shows it:
            // a 3 MiB page in two frames takes 6 MiB of the 16.
            if (!markup || markup->size() > bytesLeft_) continue;
            bytesLeft_ -= markup->size();
            // The qualified name is needed, since the member Load hides the free function inside
            // this class. The frame's own state becomes the host of the new page.
            auto framePage = model::Load(url, *markup, frame);
            holders.push_back(std::move(*found));
            // The frames below are loaded before this page is put into its frame, and with no lock
            // held, so whoever reads the frame finds either no new page or a complete one. The
            // holder is pushed just for this call, so sibling frames may show the same page.
            Load(*framePage, holders);
            holders.pop_back();
            std::lock_guard lock(frame->mutex);
            frame->document = std::move(framePage);
        }
    }

private:
    // The page's markup, read the first time a frame shows it, within the bytes left; null when
    // it cannot be read. What is kept is within the bytes the frames' pages may hold together.
    const std::string* Markup(const FramePage& found) {
        // A failed read is kept too, as an empty optional, so the page is not tried again;
        // bytesLeft_ only shrinks, so a page too large once would not fit later either. The
        // pointer returned stays valid as more pages are added, because std::map does not move its
        // entries.
        auto it = read_.find(found.identity);
        if (it == read_.end()) it = read_.emplace(found.identity, found.read(bytesLeft_)).first;
        return it->second ? &*it->second : nullptr;
    }

    const FramePages& pages_;
    int framesLeft_ = kMaxFramePages;
    std::size_t bytesLeft_ = kMaxFrameBytes;
    std::map<std::u16string, std::optional<std::string>> read_;
};

// A site's pages by their src as written (whatever the page's base); each is its own place.
FramePages SitePages(const Site& site) {
    // The site and its markup are captured by reference, with no copy made until a page is read.
    // The site must therefore outlive the returned function and the FramePage objects it gives
    // out.
    return [&site](std::u16string_view src, std::u16string_view,
                   std::u16string_view) -> std::optional<FramePage> {
        const auto it = site.find(std::u16string(src));
        if (it == site.end()) return std::nullopt;
        const std::string& markup = it->second;
        FramePage page;
        page.place = page.identity = it->first;
        page.bytes = markup.size();
        page.read = [&markup](std::size_t maxBytes) {
            return markup.size() <= maxBytes ? std::optional(markup) : std::nullopt;
        };
        return page;
    };
}

}  // namespace

// The handlers of the document window share ownership of the state instead of holding this object,
// so they do not depend on the Browser's own address or lifetime.
Browser::Browser(desktop::model::Program& program, std::u16string title, win::RECT frame)
    : program_(program),
      windows_(desktop::model::BuildInternetExplorer(program, std::move(title), frame)),
      state_(std::make_shared<detail::BrowserState>()) {
    documentWindow_ = std::make_shared<detail::DocumentWindow>(windows_.document);
    state_->window = documentWindow_;
    program_.Answer(windows_.document, win::RegisterWindowMessage(kGetObjectMessage),
                    [state = state_](win::HWND, win::UINT, win::WPARAM, win::LPARAM) {
                        return detail::LresultFromDocument(state->page());
                    });
    AttachAccessibleSource(windows_.document, std::make_shared<detail::PageAccessibleSource>(
                                                  windows_.document, state_));
    program_.Answer(windows_.document, gdi::WM_PAINT,
                    [state = state_](win::HWND hwnd, win::UINT, win::WPARAM, win::LPARAM) {
                        gdi::PAINTSTRUCT paint;
                        // EndPaint is called even when BeginPaint gives no device context. Before
                        // the first navigation there is no page, and the area is filled with
                        // white.
                        if (auto dc = gdi::BeginPaint(hwnd, paint)) {
                            if (auto page = state->page())
                                detail::PaintPage(*dc, *page, paint.rcPaint);
                            else
                                dc->FillRect(paint.rcPaint, gdi::Brush::Solid(RGB(255, 255, 255)));
                        }
                        gdi::EndPaint(hwnd, paint);
                        return win::LRESULT(0);
                    });
    // The shell's entry holds the state weakly: once the state is gone, the address reads as
    // empty.
    desktop::model::SetShellWindowLocation(windows_.frame,
                                           [state = std::weak_ptr<detail::BrowserState>(state_)] {
                                               const auto browser = state.lock();
                                               if (!browser) return std::u16string();
                                               std::lock_guard lock(browser->mutex);
                                               return browser->url;
                                           });
    events_ =
        std::make_shared<BrowserEvents>([state = std::weak_ptr<detail::BrowserState>(state_)] {
            const auto browser = state.lock();
            auto page = browser ? browser->page() : nullptr;
            return page ? std::make_shared<Document>(std::move(page)) : nullptr;
        });
    model::RegisterBrowserEvents(windows_.frame, events_);
}

Browser::~Browser() {
    // Unregistered first, so that BrowserOfFrame no longer finds this browser while the OnQuit
    // handlers run. A watcher that still holds the events gets no page from them after Quit.
    model::UnregisterBrowserEvents(windows_.frame);
    events_->Quit();
}

bool Browser::userNavigate(std::u16string url, std::string_view html, const Site& site) {
    if (events_->FireBeforeNavigate2(url)) return false;
    navigate(std::move(url), html, site);
    return true;
}

std::shared_ptr<BrowserEvents> Browser::openNewWindow(std::u16string_view url,
                                                      bool& navigationCancelled) {
    bool cancel = false;
    auto window = events_->FireNewWindow2(cancel);
    // Without a supplied window, or when NewWindow2 was cancelled, no navigation is started and
    // the flag is false. A false flag alone therefore does not mean that a window is navigating;
    // the supplied window is answered even after a cancel.
    navigationCancelled = window && !cancel ? window->FireBeforeNavigate2(url) : false;
    return window;
}

std::shared_ptr<Document> Browser::navigate(std::u16string url, std::string_view html,
                                            const Site& site, std::string_view contentType) {
    // The temporary page source lives until this call returns, which is as long as the loader
    // needs it.
    return navigate(std::move(url), html, {}, SitePages(site), contentType);
}

std::shared_ptr<Document> Browser::navigate(std::u16string url, std::string_view html,
                                            PagePlace place, const FramePages& frames,
                                            std::string_view contentType) {
    auto page = Load(url, html, state_, contentType);
    std::vector<PagePlace> holders{std::move(place)};
    FrameLoader(frames).Load(*page, holders);
    {
        // Page, address and busy flag change under one lock, so a reader that holds it cannot see
        // the new address with the old page. The repaint is asked for after the lock is released,
        // since painting reads the page from the same state.
        std::lock_guard lock(state_->mutex);
        state_->document = page;
        state_->url = std::move(url);
        state_->busy = false;
    }
    gdi::InvalidateRect(windows_.document, std::nullopt, true);
    return std::make_shared<Document>(std::move(page));
}

void Browser::onDisplayChange(std::function<void()> listener) {
    documentWindow_->onChange(std::move(listener));
}

void Browser::setBusy(bool busy) {
    std::lock_guard lock(state_->mutex);
    state_->busy = busy;
}

std::shared_ptr<Document> Browser::document() const {
    auto page = state_->page();
    return page ? std::make_shared<Document>(std::move(page)) : nullptr;
}

bool Browser::shows(const detail::Tree& page) const {
    auto host = page.host.lock();
    // Goes from the page's host to the tree that holds that frame, then to that tree's host. A
    // page 16 frames down reaches state_ on the last pass, at depth 16, so this limit must keep in
    // step with the loader's. A link that has expired ends the climb with false.
    for (int depth = 0; host && depth <= kMaxFrameDepth; ++depth) {
        if (host == state_) return true;
        const auto parent = host->parent.lock();
        host = parent ? parent->host.lock() : nullptr;
    }
    return false;
}

void Browser::attachRows(win::HWND window, const Element& select, bool comboBox) {
    // The height is taken once and given both to the accessible rows and to the LB_GETITEMHEIGHT
    // answer, so a program that works out rows from the message agrees with what it finds at a
    // point.
    const int rowHeight = CurrentFontMetrics()->lineHeight();
    using Kind = detail::SelectAccessibleSource::Kind;
    AttachAccessibleSource(window, std::make_shared<detail::SelectAccessibleSource>(
                                       window, select.tree(), select.node(),
                                       comboBox ? Kind::ComboBox : Kind::Rows, rowHeight));
    if (!comboBox)
        program_.Answer(window, kListBoxItemHeight,
                        [rowHeight](win::HWND, win::UINT, win::WPARAM, win::LPARAM) {
                            return win::LRESULT(rowHeight);
                        });
}

win::HWND Browser::showFormWindow(const Element& select) {
    const auto& page = *select.tree();
    if (page.node(select.node()).tag != u"SELECT" || !shows(page)) return 0;
    const auto box = detail::ScreenBoxOf(*select.tree(), select.node());
    // The control is a child window, so its place is relative to the document window: with that
    // window's client origin at screen (100, 200), an element at (110, 220) goes to (10, 20).
    const auto at = win::ScreenToClient(windows_.document, {box.left, box.top});
    const bool dropDown = detail::IsDropDownList(page, select.node());
    const win::HWND window = desktop::model::BuildPageControl(
        program_, windows_.document,
        dropDown ? u"Internet Explorer_TridentCmboBx" : u"Internet Explorer_TridentLstBox",
        {at.x, at.y, at.x + box.width(), at.y + box.height()});
    attachRows(window, select, dropDown);
    return window;
}

win::HWND Browser::openDropDown(const Element& select) {
    const auto& page = *select.tree();
    if (page.node(select.node()).tag != u"SELECT" || !shows(page)) return 0;
    const auto box = detail::ScreenBoxOf(*select.tree(), select.node());
    const int rows = int(detail::SelectOptions(page, select.node()).size());
    const win::HWND window = desktop::model::BuildDropDownList(
        program_,
        {box.left, box.bottom, box.right, box.bottom + rows * CurrentFontMetrics()->lineHeight()});
    // Attached as rows although the SELECT is a drop-down, because this window is the opened list
    // and not the closed box.
    attachRows(window, select, false);
    return window;
}

bool SetEmbeddingOrder(const Document& page, const std::vector<std::size_t>& order) {
    std::lock_guard lock(page.tree()->sharedStateMutex);
    auto& embeddings = page.tree()->embeddings;
    std::vector<bool> seen(embeddings.size(), false);
    // Equal length, places in range and no repeats together prove that each place occurs once. All
    // of it is checked before the list is touched.
    if (order.size() != embeddings.size()) return false;
    for (std::size_t place : order) {
        if (place >= seen.size() || seen[place]) return false;
        seen[place] = true;
    }
    // Sorted afresh because an earlier call may have reordered the list; places count from
    // document order, not from the present one. For objects A, B, C the order {2, 0, 1} gives C,
    // A, B, and the same call again gives C, A, B once more.
    auto inDocumentOrder = embeddings;
    std::sort(inDocumentOrder.begin(), inDocumentOrder.end(), [&](const auto& a, const auto& b) {
        return page.tree()->node(a.element).sourceIndex < page.tree()->node(b.element).sourceIndex;
    });
    for (std::size_t i = 0; i < order.size(); ++i)
        embeddings[i] = inDocumentOrder[order[i]];
    return true;
}

}  // namespace vl::html::model
