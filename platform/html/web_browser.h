// The browser around a page, and the objects a page embeds.
//
// A page shown by a browser finds that browser as the platform's service provider would
// (Document::browser). A page's container lists the objects embedded in it
// (Document::embeddedObjects): each frame's browser, and plug-ins (OBJECT, EMBED, APPLET),
// which are no browsers; in document order unless the model browser says otherwise
// (model_browser.h). A frame's browser has a page when one was loaded into it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/html/faults.h"

namespace vl::html {

class Document;

namespace detail {
struct BrowserState;
struct Embedding;
}  // namespace detail

class WebBrowser {
public:
    explicit WebBrowser(std::shared_ptr<detail::BrowserState> state);

    // Still loading its page.
    std::optional<bool> Busy() const;
    // A top-level browser: the top of its window on the screen; a frame's browser: the top of
    // its frame element in the client area of the page that holds it (layout pixels).
    std::optional<long> Top() const;
    // The page it shows; null when it shows none.
    std::shared_ptr<html::Document> Document() const;
    std::optional<std::u16string> LocationURL() const;

private:
    std::shared_ptr<detail::BrowserState> state_;
    detail::LiveObject live_;
};

// One embedded object of a page.
class EmbeddedObject {
public:
    explicit EmbeddedObject(std::shared_ptr<detail::BrowserState> browser);
    // A frame's browser; null for an object that is no browser.
    std::shared_ptr<WebBrowser> asWebBrowser() const;

private:
    std::shared_ptr<detail::BrowserState> browser_;
    detail::LiveObject live_;
};

// The enumeration of a page's embedded objects, one at a time.
class EmbeddedObjects {
public:
    explicit EmbeddedObjects(std::vector<std::shared_ptr<detail::BrowserState>> objects);
    // The next object; null after the last one.
    std::shared_ptr<EmbeddedObject> next();

private:
    std::vector<std::shared_ptr<detail::BrowserState>> objects_;  // null: not a browser
    std::size_t next_ = 0;
    detail::LiveObject live_;
};

}  // namespace vl::html
