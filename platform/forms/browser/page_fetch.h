// Fetching one page for the web browser control, on a thread of its own: the address's page,
// following redirects, or why there is none. The fragment ("#...") never travels.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace vl::forms::browser {

struct FetchedPage {
    std::u16string url{};       // where the page came from, after redirects
    std::string markup{};       // the page's bytes, when it came
    std::string contentType{};  // the Content-Type the server sent with them, which may name
                                // their charset
    std::u16string error{};     // why there is no page; empty when it came
};

inline constexpr int kMaxRedirects = 5;
inline constexpr std::size_t kMaxPageBytes = 8u << 20;

// Starts fetching at once; `done` runs on the fetching thread with the outcome, unless the fetch
// was cancelled. Destroying the fetch cancels it and waits for its thread.
class PageFetch {
public:
    PageFetch(std::u16string url, std::function<void(FetchedPage)> done);
    ~PageFetch();
    PageFetch(const PageFetch&) = delete;
    PageFetch& operator=(const PageFetch&) = delete;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

}  // namespace vl::forms::browser
