// A browser's events as a program that watches it receives them (the browser's event interface):
// before each navigation, with a flag that cancels it; before it opens a new window, which the
// watcher may supply itself; and when it quits. The model browser (model_browser.h) fires them on
// the thread that drives it, which in tests is the watching program's own.
//
//   auto browser = html::BrowserOfFrame(shellWindow.hwnd);
//   const long cookie = browser->Advise({.BeforeNavigate2 = [](std::u16string_view url,
//                                                               bool& cancel) { ... }});
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/win/window_types.h"

namespace vl::html {

class Document;
class BrowserEvents;

struct BrowserEventSink {
    std::function<void(std::u16string_view url, bool& cancel)> BeforeNavigate2{};
    // `newWindow`: the window to open the page in, when the sink supplies one.
    std::function<void(std::shared_ptr<BrowserEvents>& newWindow, bool& cancel)> NewWindow2{};
    std::function<void()> OnQuit{};
};

class BrowserEvents : public std::enable_shared_from_this<BrowserEvents> {
public:
    // The page shown, for a watcher that reads it (null when none or after the browser quit).
    using PageSource = std::function<std::shared_ptr<Document>()>;
    explicit BrowserEvents(PageSource page = {}) : page_(std::move(page)) {}

    long Advise(BrowserEventSink sink);
    void Unadvise(long cookie);

    std::shared_ptr<Document> document() const;
    bool quit() const;
    // Ends the browser: OnQuit to every sink, then no page.
    void Quit();

    // The browser's side. Answers whether a sink cancelled.
    bool FireBeforeNavigate2(std::u16string_view url);
    // The window a sink supplied (null: the browser opens its own) and whether one cancelled.
    std::shared_ptr<BrowserEvents> FireNewWindow2(bool& cancel);

private:
    std::vector<BrowserEventSink> Sinks() const;
    mutable std::mutex mutex_;
    std::map<long, BrowserEventSink> sinks_;
    long next_ = 1;
    bool quit_ = false;
    PageSource page_;
};

// The events of the browser whose frame window is `frame` (one in the shell's collection of open
// browser windows); null when it is no model browser's.
std::shared_ptr<BrowserEvents> BrowserOfFrame(win::HWND frame);

namespace model {
void RegisterBrowserEvents(win::HWND frame, std::shared_ptr<BrowserEvents> events);
void UnregisterBrowserEvents(win::HWND frame);
}  // namespace model

}  // namespace vl::html
