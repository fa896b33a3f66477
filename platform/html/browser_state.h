// What a browser holds: the page it shows, whether it is busy, where it shows it. A top-level
// browser shows its page in a document window; a frame's browser shows it in a frame element of
// another page. Internal to the module: WebBrowser (web_browser.h) is the view onto one, and
// the model browser (browser/model_browser.h) drives it.
//
// Ownership runs one way: a browser owns its page, a page owns the browsers of its frames, and
// a page knows its own browser only weakly.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "platform/html/tree.h"

namespace vl::html::detail {

// The window a top-level browser shows its page in, as the page's geometry needs it (the
// browser part implements it on the window system; browser/browser_window.h).
class BrowserWindow {
public:
    virtual ~BrowserWindow() = default;
    virtual int clientWidth() const = 0;  // the document window's client area, window pixels
    virtual int clientHeight() const = 0;
    // Where the client area's top-left corner is on the screen.
    virtual int clientLeftOnScreen() const = 0;
    virtual int clientTopOnScreen() const = 0;
    virtual long frameTopOnScreen() const = 0;  // the top of the browser's frame window
    // What the window shows changed: it is to be painted again.
    virtual void invalidate() const = 0;
};

struct BrowserState {
    // Guards busy, url and document, which the browser's own thread reads when it answers for
    // its window; the rest is set once.
    mutable std::mutex mutex;
    bool busy = false;
    std::u16string url;
    std::shared_ptr<Tree> document;  // none while nothing is loaded (or the frame's page is not)

    std::shared_ptr<const BrowserWindow> window;  // top-level: its document window
    std::weak_ptr<Tree> parent;                   // a frame: the page that holds the frame element
    NodeId frameElement = kNoNode;

    std::shared_ptr<Tree> page() const {
        std::lock_guard lock(mutex);
        return document;
    }
};

}  // namespace vl::html::detail
