/*
 * Keeps the watchers of a browser and calls them in turn, and maps frame windows to the events of
 * their browsers. A fired event works on a copy of the sinks, so no lock is held while a handler
 * runs. The frame table has a mutex of its own and shares ownership of the events it lists.
 */
#include "platform/html/browser/navigation_events.h"

#include <vector>

namespace vl::html {
namespace {

struct FrameTable {
    std::mutex mutex;
    std::map<win::HWND, std::shared_ptr<BrowserEvents>> frames;
};

FrameTable& Frames() {
    static FrameTable* table = new FrameTable;  // threads may outlive static destruction
    return *table;
}

}  // namespace

// Cookies count up from 1 and are not reused; as the map is ordered by them, sinks are called in
// the order they were added.
long BrowserEvents::Advise(BrowserEventSink sink) {
    std::lock_guard lock(mutex_);
    sinks_.emplace(next_, std::move(sink));
    return next_++;
}

void BrowserEvents::Unadvise(long cookie) {
    std::lock_guard lock(mutex_);
    sinks_.erase(cookie);
}

std::vector<BrowserEventSink> BrowserEvents::Sinks() const {
    std::lock_guard lock(mutex_);
    std::vector<BrowserEventSink> sinks;
    for (const auto& [cookie, sink] : sinks_)
        sinks.push_back(sink);
    return sinks;
}

std::shared_ptr<Document> BrowserEvents::document() const {
    {
        std::lock_guard lock(mutex_);
        // The page source is called after the lock is released, so it may take other locks.
        if (quit_) return nullptr;
    }
    return page_ ? page_() : nullptr;
}

bool BrowserEvents::quit() const {
    std::lock_guard lock(mutex_);
    return quit_;
}

void BrowserEvents::Quit() {
    {
        std::lock_guard lock(mutex_);
        // A second call does nothing, so OnQuit is not repeated.
        if (quit_) return;
        quit_ = true;
    }
    // Sinks run outside the lock: a handler may unadvise or read the browser.
    for (const auto& sink : Sinks())
        if (sink.OnQuit) sink.OnQuit();
}

bool BrowserEvents::FireBeforeNavigate2(std::u16string_view url) {
    bool cancel = false;
    // The sinks share one flag and a cancel does not stop the round, so a later sink sees it and
    // can clear it.
    for (const auto& sink : Sinks())
        if (sink.BeforeNavigate2) sink.BeforeNavigate2(url, cancel);
    return cancel;
}

std::shared_ptr<BrowserEvents> BrowserEvents::FireNewWindow2(bool& cancel) {
    cancel = false;
    std::shared_ptr<BrowserEvents> window;
    for (const auto& sink : Sinks())
        if (sink.NewWindow2) sink.NewWindow2(window, cancel);
    return window;
}

std::shared_ptr<BrowserEvents> BrowserOfFrame(win::HWND frame) {
    auto& table = Frames();
    std::lock_guard lock(table.mutex);
    const auto found = table.frames.find(frame);
    return found == table.frames.end() ? nullptr : found->second;
}

void model::RegisterBrowserEvents(win::HWND frame, std::shared_ptr<BrowserEvents> events) {
    auto& table = Frames();
    std::lock_guard lock(table.mutex);
    table.frames[frame] = std::move(events);
}

void model::UnregisterBrowserEvents(win::HWND frame) {
    auto& table = Frames();
    std::lock_guard lock(table.mutex);
    table.frames.erase(frame);
}

}  // namespace vl::html
