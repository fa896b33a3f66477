#include "platform/html/browser/browser_opener.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>

#include "platform/base/text.h"
#include "platform/base/thread_name.h"
#include "platform/desktop/program.h"
#include "platform/html/browser/model_browser.h"
#include "platform/html/tree.h"
#include "platform/html/view.h"
#include "platform/http/request.h"
#include "platform/http/url.h"
#include "platform/win/message_queue.h"
#include "platform/win/window.h"
#include "platform/win/window_input.h"
#include "platform/win/window_messages.h"

namespace vl::html::model {
namespace {

constexpr std::size_t kMaxPageBytes = 8u << 20;
constexpr http::Timeouts kTimeouts{.resolve = 10'000,
                                   .connect = 10'000,
                                   .send = 10'000,
                                   .receive = 15'000,
                                   .total = kPageDeadlineMs};

// The markup of a page that says why the address shows nothing.
std::string ErrorPage(const std::string& address, const std::string& why) {
    std::string escaped;
    for (const char c : address) {
        switch (c) {
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '&':
                escaped += "&amp;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            default:
                escaped += c;
        }
    }
    return "<html><head><title>Cannot show the page</title></head><body><h1>This page cannot be "
           "shown</h1><p>" +
           escaped + "</p><p>" + why + "</p></body></html>";
}

// A page fetched: its bytes, and the Content-Type its server sent, which may name their charset
// (empty for a page of ours saying why there is none).
struct FetchedPage {
    std::string markup;
    std::string contentType;
};

// The page at an http or https address, or a page saying why there is none; `cancel` gives it up
// from another thread.
FetchedPage FetchPage(const std::string& address, http::Cancellation& cancel) {
    const auto parts = http::CrackUrl(address);
    if (!parts || (parts->scheme != "http" && parts->scheme != "https"))
        return {ErrorPage(address, "The address is not a web address."), {}};
    const bool secure = parts->scheme == "https";
    http::Request request({.host = parts->host,
                           .port = parts->port.value_or(secure ? 443 : 80),
                           .path = parts->path,
                           .timeouts = kTimeouts,
                           .secure = secure});
    const http::Cancellation::Attached attached(&cancel, request);
    if (!attached) return {ErrorPage(address, http::Describe(http::Failure::Cancelled)), {}};
    if (const auto failure = request.Send(); failure != http::Failure::None)
        return {ErrorPage(address, http::Describe(failure)), {}};
    if (request.Status() != 200)
        return {ErrorPage(address, "The server answered " + std::to_string(request.Status()) + "."),
                {}};
    std::string page;
    std::array<char, 16384> buffer{};
    for (;;) {
        std::size_t count = 0;
        if (const auto failure = request.Available(count); failure != http::Failure::None)
            return {ErrorPage(address, http::Describe(failure)), {}};
        if (count == 0) return {std::move(page), request.Header("Content-Type").value_or("")};
        page.append(buffer.data(), request.Read(std::span(buffer)));
        if (page.size() > kMaxPageBytes) return {ErrorPage(address, "The page is too large."), {}};
    }
}

// Fetches the addresses handed to it one at a time, in the order they came, on a thread of its
// own, and hands each page on; the next is fetched once the page handed on is taken, so one
// page at most waits to be shown. Ending it cancels the fetch under way and drops the addresses
// still waiting: it never waits for a server.
class PageFetcher {
public:
    using Fetched = std::function<void(std::string address, FetchedPage page)>;

    explicit PageFetcher(Fetched fetched)
        : fetched_(std::move(fetched)), thread_([this] { Run(); }) {}
    ~PageFetcher() { Stop(); }
    PageFetcher(const PageFetcher&) = delete;
    PageFetcher& operator=(const PageFetcher&) = delete;

    // Cancels the fetch under way, drops the addresses waiting and ends the thread; nothing is
    // handed on any more.
    void Stop() {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        cancel_.Cancel();
        changed_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    // The page handed on has been taken: the next address may be fetched.
    void Taken() {
        {
            std::lock_guard lock(mutex_);
            handedOn_ = false;
        }
        changed_.notify_all();
    }

    // False when kMaxWaiting addresses wait already, or once stopped.
    bool Add(std::string address) {
        {
            std::lock_guard lock(mutex_);
            if (stopped_ || waiting_.size() >= kMaxWaiting) return false;
            waiting_.push_back(std::move(address));
        }
        changed_.notify_all();
        return true;
    }

private:
    static constexpr std::size_t kMaxWaiting = 16;

    void Run() {
        NameThisThread("model-fetch");
        for (;;) {
            std::string address;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock,
                              [this] { return stopped_ || (!handedOn_ && !waiting_.empty()); });
                if (stopped_) return;
                address = std::move(waiting_.front());
                waiting_.pop_front();
            }
            FetchedPage page = FetchPage(address, cancel_);
            {
                std::lock_guard lock(mutex_);
                if (stopped_) return;
                handedOn_ = true;
            }
            fetched_(std::move(address), std::move(page));
        }
    }

    const Fetched fetched_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> waiting_;
    http::Cancellation cancel_;  // the fetch under way, and any after the stop
    bool stopped_ = false;
    bool handedOn_ = false;  // a page handed on is not yet taken
    std::thread thread_;
};

class Opener {
public:
    Opener() : thread_([this] { Run(); }) {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return thread_id_.has_value(); });
    }
    ~Opener() {
        // A page still coming (however slowly) is given up at once; the window's thread shows
        // what came before and ends.
        fetcher_.Stop();
        win::PostClosure(*thread_id_, [] { win::PostQuitMessage(0); });
        thread_.join();
    }
    Opener(const Opener&) = delete;
    Opener& operator=(const Opener&) = delete;

private:
    struct Shown {
        std::unique_ptr<desktop::model::Program> program;
        std::unique_ptr<Browser> browser;
        std::size_t pageBytes = 0;
    };

    void Run() {
        NameThisThread("model-browser");
        win::EnsureMessageQueue();
        win::RegisterClass({.name = std::u16string(kBrowserOpenerClass)});  // once per process
        win::ScopedWindow window(
            win::CreateWindow({.className = std::u16string(kBrowserOpenerClass),
                               .title = u"Model browser",
                               .style = win::WS_POPUP}));
        win::SetWindowProc(window, win::MakeWndProc([this](win::HWND hwnd, win::UINT message,
                                                           win::WPARAM wParam, win::LPARAM lParam) {
                               if (message == win::WM_COPYDATA) return Take(lParam);
                               return win::DefWindowProc(hwnd, message, wParam, lParam);
                           }));
        {
            std::lock_guard lock(mutex_);
            thread_id_ = win::CurrentThreadId();
        }
        ready_.notify_all();
        win::MSG msg;
        while (win::GetMessage(msg))
            win::DispatchMessage(msg);
        shown_.clear();  // the browser windows close before the window and the thread end
    }

    // A record of the sender's: the address is copied and fetched after the sender has its
    // answer, while this thread goes on taking addresses.
    win::LRESULT Take(win::LPARAM lParam) {
        const auto* data = reinterpret_cast<const win::COPYDATASTRUCT*>(lParam);
        if (!data || data->dwData != kOpenAddressKind || data->cbData == 0 ||
            data->cbData > kMaxAddressBytes || !data->lpData)
            return 0;
        std::string address(static_cast<const char*>(data->lpData), data->cbData);
        const auto parts = http::CrackUrl(address);
        if (!parts || (parts->scheme != "http" && parts->scheme != "https")) return 0;
        return fetcher_.Add(std::move(address)) ? 1 : 0;
    }

    void Show(const std::string& address, const FetchedPage& page) {
        const int step = 30 * static_cast<int>(shown_.size() % 8);
        Shown shown{std::make_unique<desktop::model::Program>(u"iexplore.exe"), nullptr};
        shown.browser =
            std::make_unique<Browser>(*shown.program, text::FromUtf8(address),
                                      win::RECT{160 + step, 80 + step, 1100 + step, 900 + step});
        // Before its page shows: whoever finds the page may close the window at once.
        ForgetWhenClosed(shown);
        // In front before its page shows: whoever finds the page finds the window in front.
        win::model::ActivateWindow(shown.browser->windows().frame);
        const auto document =
            shown.browser->navigate(text::FromUtf8(address), page.markup, {}, page.contentType);
        fetcher_.Taken();
        // Laid out in its window, as it is about to be painted: what the page holds.
        detail::View(*document->tree());
        shown.pageBytes = document->tree()->memoryBytes();
        shownBytes_ += shown.pageBytes;
        shown_.push_back(std::move(shown));
        while (shown_.size() > 1 &&
               (shownBytes_ > kMaxShownPageBytes || shown_.size() > kMaxShownWindows))
            Forget(shown_.begin());
    }

    // The window goes, with its page, its browser and its program.
    void Forget(std::list<Shown>::iterator shown) {
        shownBytes_ -= shown->pageBytes;
        shown_.erase(shown);
    }

    // A window the user closed takes its page, its browser and its program with it.
    void ForgetWhenClosed(Shown& shown) {
        const win::HWND frame = shown.browser->windows().frame;
        shown.program->Answer(
            frame, win::WM_DESTROY, [this, frame](win::HWND, win::UINT, win::WPARAM, win::LPARAM) {
                win::PostClosure(*thread_id_, [this, frame] {
                    const auto closed = std::find_if(
                        shown_.begin(), shown_.end(),
                        [frame](const Shown& s) { return s.browser->windows().frame == frame; });
                    if (closed != shown_.end()) Forget(closed);
                });
                return win::LRESULT(0);
            });
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::optional<win::ThreadId> thread_id_;
    std::list<Shown> shown_;      // on the opener's thread only, the oldest first
    std::size_t shownBytes_ = 0;  // what their pages hold together
    // Its pages are shown on the opener's thread; a fetch comes only after that thread has
    // taken an address, so its identity is known by then.
    PageFetcher fetcher_{[this](std::string address, FetchedPage page) {
        win::PostClosure(*thread_id_, [this, address = std::move(address), page = std::move(page)] {
            Show(address, page);
        });
    }};
    std::thread thread_;
};

}  // namespace

std::shared_ptr<void> StartBrowserOpener() {
    return std::make_shared<Opener>();
}

}  // namespace vl::html::model
