// A parsed page and its selection.
//
// Document::Parse builds the page's tree and text stream once; every object handed out from it
// (elements, ranges, collections, the selection) shares them and keeps them alive. The model
// runs on one thread, as the browser's document objects are bound to their thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/html/element.h"

namespace vl::html {

class Selection;
class SelectionRange;
class WebBrowser;
class EmbeddedObjects;
class HtmlWindow;
class ScriptObject;
enum class ScriptSupport;

// A scrollIntoView request, kept until the page has a layout to scroll.
struct ScrollRequest {
    long start = 0, end = 0;  // the range's positions in the text stream
    bool alignToTop = true;
};

class Document {
public:
    // The page's bytes, read in the encoding a browser would read them in (page_encoding.h:
    // a byte order mark, the charset of the Content-Type its server sent, the charset the page
    // declares, else UTF-8 or Windows-1252), and its address.
    static std::shared_ptr<Document> Parse(std::string_view html, std::u16string url = u"",
                                           std::string_view contentType = {});
    explicit Document(std::shared_ptr<detail::Tree> tree);

    std::optional<std::u16string> url() const;
    std::optional<std::u16string> title() const;  // the TITLE element's text, "" without one
    std::shared_ptr<Element> body() const;        // BODY (or FRAMESET); null without one
    std::shared_ptr<Element> documentElement() const;
    std::shared_ptr<ElementCollection> all() const;
    std::shared_ptr<Selection> selection() const;

    // The deepest element at a point in layout pixels of the client area (a frame's element for
    // a point over a frame); null outside the view.
    std::shared_ptr<Element> elementFromPoint(long x, long y) const;
    // How far the page is scrolled, in layout pixels.
    std::optional<long> scrollLeft() const;
    std::optional<long> scrollTop() const;

    // The model's side: the user scrolls (kept within the page), or sizes the view of a page
    // that no browser shows (window pixels; 1024 x 768 until then).
    void scrollTo(long x, long y);
    void resizeView(long width, long height);

    std::vector<ScrollRequest> scrollRequests() const;

    // The browser showing the page (web_browser.h); null for a page no browser shows.
    std::shared_ptr<WebBrowser> browser() const;
    // The objects embedded in the page: frames' browsers and plug-ins.
    std::shared_ptr<EmbeddedObjects> embeddedObjects() const;

    // The page's window and script object (script_host.h); no script object without a script
    // engine. setScriptSupport is the model's switch.
    std::shared_ptr<HtmlWindow> parentWindow() const;
    std::shared_ptr<ScriptObject> script() const;
    void setScriptSupport(ScriptSupport support);
    bool sameAs(const Document& other) const { return tree_ == other.tree_; }
    const std::shared_ptr<detail::Tree>& tree() const { return tree_; }

private:
    std::shared_ptr<detail::Tree> tree_;
    detail::LiveObject live_;
};

// The document's selection: "None" (a caret), "Text" (a text range) or "Control" (a selected
// image or form control, whose range is a ControlRange and no text range).
class Selection {
public:
    explicit Selection(std::shared_ptr<detail::Tree> tree);

    std::optional<std::u16string> type() const;
    std::shared_ptr<SelectionRange> createRange() const;
    bool empty();  // back to a caret at the selection's start

private:
    std::shared_ptr<detail::Tree> tree_;
    detail::LiveObject live_;
};

}  // namespace vl::html
