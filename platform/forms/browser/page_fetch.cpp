/*
 * Fetches a page over HTTP or HTTPS on its own thread, following redirects itself, and hands the
 * outcome to a callback. Each hop checks the address, publishes its request in Shared, sends it,
 * and then either moves on to the new location or reads the body. The destructor sets the cancel
 * flag, interrupts the published request and joins the thread.
 */
#include "platform/forms/browser/page_fetch.h"

#include <mutex>

#include "platform/base/text.h"
#include "platform/http/request.h"
#include "platform/http/url.h"

namespace vl::forms::browser {

struct PageFetch::Shared {
    // Guards both fields below. The request lives on the fetching thread's stack, so `current` may
    // be used only under this lock and is cleared before the request goes.
    std::mutex mutex;
    bool cancelled = false;
    http::Request* current = nullptr;  // the request in flight, which Cancel reaches
};

namespace {

std::string WithoutFragment(std::string url) {
    if (const auto hash = url.find('#'); hash != std::string::npos) url.erase(hash);
    return url;
}

bool IsRedirect(int status) {
    // Any other status, 304 included, is handled as a final answer.
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A Location header taken against the address it answered: absolute, from the host's root, or
// beside the answering page.
std::string Resolve(const std::string& location, const http::UrlParts& parts) {
    if (location.find("://") != std::string::npos) return location;
    std::string origin = parts.scheme + "://" + parts.host;
    if (parts.port) origin += ":" + std::to_string(*parts.port);
    if (location.starts_with("/")) return origin + location;
    // The query goes first, so that a slash inside it is not taken for a folder. From
    // "/a/b.html?x=1/2" this leaves "/a/", and the location "c.html" becomes "/a/c.html" on the
    // same origin.
    std::string folder = parts.path.substr(0, parts.path.find('?'));
    folder.erase(folder.rfind('/') + 1);
    return origin + folder + location;
}

}  // namespace

PageFetch::PageFetch(std::u16string url, std::function<void(FetchedPage)> done)
    : shared_(std::make_shared<Shared>()) {
    // The thread holds its own reference to the shared state and does not touch the PageFetch
    // object.
    thread_ = std::thread([shared = shared_, url = std::move(url), done = std::move(done)] {
        FetchedPage page{.url = url};
        std::string address = WithoutFragment(text::ToUtf8(url));
        for (int hop = 0;; ++hop) {
            const auto parts = http::CrackUrl(address);
            // Checked on every hop, so a redirect cannot lead to another scheme either.
            if (!parts || (parts->scheme != "http" && parts->scheme != "https")) {
                page.error = u"The address is not one this browser can open.";
                break;
            }
            const bool secure = parts->scheme == "https";
            http::Request request({.host = parts->host,
                                   .port = parts->port.value_or(secure ? 443 : 80),
                                   .path = parts->path,
                                   .secure = secure});
            {
                std::lock_guard lock(shared->mutex);
                // A cancel that came before there was a request to interrupt is noticed here,
                // before anything is sent.
                if (shared->cancelled) return;
                shared->current = &request;
            }
            // Called on each path that leaves this hop after the request is published, so the
            // destructor never finds a pointer to a destroyed request. It also tells whether the
            // fetch was cancelled.
            const auto forget = [&] {
                std::lock_guard lock(shared->mutex);
                shared->current = nullptr;
                return shared->cancelled;
            };
            page.url = text::FromUtf8(address);
            http::Failure failure = request.Send();
            if (failure == http::Failure::None && IsRedirect(request.Status())) {
                const auto location = request.Header("Location");
                if (forget()) return;
                if (!location || location->empty()) {
                    page.error = u"The server moved the page without saying where.";
                    break;
                }
                // Hops count from 0, so five redirects are followed and a sixth, answering the
                // request of hop 5, is an error.
                if (hop == kMaxRedirects) {
                    page.error = u"The server redirected the request too many times.";
                    break;
                }
                address = WithoutFragment(Resolve(*location, *parts));
                continue;
            }
            std::string body;
            while (failure == http::Failure::None) {
                std::size_t count = 0;
                failure = request.Available(count);
                if (failure != http::Failure::None || count == 0) break;
                // Tested before the buffer grows, so the body never exceeds kMaxPageBytes.
                if (body.size() + count > kMaxPageBytes) {
                    page.error = u"The page is too large to show.";
                    break;
                }
                const std::size_t had = body.size();
                body.resize(had + count);
                // Read may deliver fewer bytes than were announced, so the buffer is cut back to
                // what arrived.
                body.resize(had + request.Read({body.data() + had, count}));
            }
            if (forget()) return;
            if (!page.error.empty()) break;
            if (failure != http::Failure::None) {
                page.error = text::FromUtf8(http::Describe(failure));
                break;
            }
            // An error status with a body is shown as a page, since servers send their own error
            // pages; only an empty one becomes a message.
            if (body.empty() && request.Status() >= 400) {
                page.error = u"The server answered with status " +
                             text::FromUtf8(std::to_string(request.Status())) + u".";
            } else {
                page.markup = std::move(body);
                page.contentType = request.Header("Content-Type").value_or("");
            }
            break;
        }
        {
            std::lock_guard lock(shared->mutex);
            if (shared->cancelled) return;
        }
        done(std::move(page));
    });
}

PageFetch::~PageFetch() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->cancelled = true;
        // Cancel runs under the lock, so the thread cannot clear the pointer and destroy the
        // request meanwhile.
        if (shared_->current) shared_->current->Cancel();
    }
    // Joined after the lock is released, because the thread needs it to finish. `done` must not
    // destroy this object, as the thread would then join itself.
    thread_.join();
}

}  // namespace vl::forms::browser
