// The browser of the model desktop: a browser window (desktop::model::BuildInternetExplorer)
// that shows a page with its frames, is busy while it loads, and gives its page to whoever asks
// its document window with the registered message (document_from_window.h), on the browser
// program's own thread, so that a hung browser keeps its page to itself. The document window
// paints the page (page_painter.h) whenever it is invalidated, on that thread too: what another
// program draws over it goes when the area is invalidated, and colouring or scrolling the page
// invalidates it. Its frame is in the shell's collection of open browser windows
// (desktop/shell_windows.h) with the address of the page it shows.
//
// Usage:
//   desktop::model::Program ie(u"iexplore.exe");
//   html::model::Browser browser(ie, u"News", {0, 0, 800, 600});
//   browser.navigate(u"http://news.test/", "<frameset cols='50%,*'><frame src=a.html>...",
//                    {{u"a.html", "<p>Left</p>"}});
//   auto page = html::DocumentFromWindow(browser.documentWindow());
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop/program_windows.h"
#include "platform/html/browser/navigation_events.h"
#include "platform/html/document.h"

namespace vl::html {

namespace detail {
class DocumentWindow;
struct BrowserState;
class Tree;
}  // namespace detail

namespace model {

// The pages that frames can show: the frame's src, exactly as the page writes it, and markup.
using Site = std::map<std::u16string, std::string>;

// Where a page came from: the frames in it are found from its place; its identity is the same by
// whatever name the page is reached, so that no frame below it shows it again.
struct PagePlace {
    std::u16string place;
    std::u16string identity;
};
// A page a frame can show, found but not yet read: how many bytes it holds as found, and how to
// read it, at most a number of bytes (nothing when it cannot be read, or holds more). A frame
// is weighed by what was found before its page is read.
struct FramePage : PagePlace {
    std::size_t bytes = 0;
    std::function<std::optional<std::string>(std::size_t maxBytes)> read;
};
// Finds the page for a frame's src, as the page that holds the frame writes it, from the place
// that page came from and that page's base (the href of its first BASE that has one, as
// written; empty when none), against which a browser resolves the src; nothing when there is
// none. local_frames.h finds them in files.
using FramePages = std::function<std::optional<FramePage>(
    std::u16string_view src, std::u16string_view holderPlace, std::u16string_view base)>;

// How deeply frames are loaded into frames; a frame below that shows no page.
inline constexpr int kMaxFrameDepth = 16;
// How many frames one page looks at, whether they show a page or not, and the bytes of the
// pages they show together, however its frames repeat; a frame past either shows no page. Each
// page is read once however many frames show it.
inline constexpr int kMaxFramePages = 256;
inline constexpr std::size_t kMaxFrameBytes = 16u << 20;

class Browser {
public:
    Browser(desktop::model::Program& program, std::u16string title, win::RECT frame);
    ~Browser();
    Browser(const Browser&) = delete;
    Browser& operator=(const Browser&) = delete;

    const desktop::model::InternetExplorerWindow& windows() const { return windows_; }
    win::HWND documentWindow() const { return windows_.document; }

    // Shows the page `html` from `url` (read in the charset `contentType` names, as its server
    // sent it, if any), and in each of its frames (and theirs) the site's page for the frame's
    // src; a frame whose src the site does not have shows no page. The browser is no longer
    // busy. Answers the page.
    std::shared_ptr<Document> navigate(std::u16string url, std::string_view html,
                                       const Site& site = {}, std::string_view contentType = {});
    // The same with the frames' pages found from `place`, where the page came from; a frame
    // that would show a page it is in (itself, or a page that holds it) shows no page.
    std::shared_ptr<Document> navigate(std::u16string url, std::string_view html, PagePlace place,
                                       const FramePages& frames, std::string_view contentType = {});
    // The user goes to `url`: BeforeNavigate2 first; a watcher that cancels it keeps the page
    // shown. Answers whether the page now shows `url`.
    bool userNavigate(std::u16string url, std::string_view html, const Site& site = {});
    // The page opens `url` in a new window: NewWindow2, then BeforeNavigate2 in the window a
    // watcher supplied (answered; null when none did). `navigationCancelled` says whether that
    // window's navigation was cancelled.
    std::shared_ptr<BrowserEvents> openNewWindow(std::u16string_view url,
                                                 bool& navigationCancelled);
    // The browser's events (also found by its frame window: BrowserOfFrame). Destroying the
    // browser quits it (OnQuit).
    const std::shared_ptr<BrowserEvents>& events() const { return events_; }

    // Called on the changing thread each time what the page shows changes (its selection, its
    // colours, its scrolling), as the change asks for a paint; one listener, which replaces any
    // earlier one.
    void onDisplayChange(std::function<void()> listener);

    // Starts loading (busy, keeping what it shows), or stops.
    void setBusy(bool busy);
    // The page shown; null before the first navigate.
    std::shared_ptr<Document> document() const;

    // Shows a SELECT of the page (or of a frame's page) in a window of its own, as the browser
    // draws form controls: a combo box ("Internet Explorer_TridentCmboBx") for a drop-down
    // list, a list box ("Internet Explorer_TridentLstBox") answering LB_GETITEMHEIGHT
    // otherwise; a child of the document window over the element. Answers the window, 0 for
    // an element that is no SELECT shown by this browser.
    win::HWND showFormWindow(const Element& select);
    // Opens the drop-down list of a SELECT: a topmost "ComboLBox" under the element, one row
    // of a line's height per option. Answers the window, 0 as above.
    win::HWND openDropDown(const Element& select);

private:
    bool shows(const detail::Tree& page) const;
    void attachRows(win::HWND window, const Element& select, bool comboBox);

    desktop::model::Program& program_;
    desktop::model::InternetExplorerWindow windows_;
    std::shared_ptr<detail::BrowserState> state_;
    std::shared_ptr<detail::DocumentWindow> documentWindow_;
    std::shared_ptr<BrowserEvents> events_;
};

// The order in which the page's container lists its embedded objects: `order` names each
// object by its place in document order (0 is the first frame or plug-in of the page). False,
// and nothing changes, unless `order` holds every place once.
bool SetEmbeddingOrder(const Document& page, const std::vector<std::size_t>& order);

}  // namespace model
}  // namespace vl::html
