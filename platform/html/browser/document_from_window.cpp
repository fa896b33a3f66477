/*
 * Carries a page across a window message whose answer is only a number: the page waits under that
 * number in one queue shared by the whole process, guarded by its mutex, until the asker trades
 * the number for a Document. The page has to be queued before the window answers, since
 * DocumentFromWindow looks it up as soon as the send returns.
 */
#include "platform/html/browser/document_from_window.h"

#include <deque>
#include <mutex>

#include "platform/win/window_messages.h"

namespace vl::html {
namespace {

constexpr std::size_t kKeptResults = 256;

// Pages given out as results and not yet turned back, oldest first.
struct Results {
    std::mutex mutex;
    std::deque<std::pair<win::LRESULT, std::shared_ptr<detail::Tree>>> pages;
    win::LRESULT last = 0;
};

Results& TheResults() {
    static auto* results = new Results;  // threads may outlive static destruction
    return *results;
}

}  // namespace

namespace detail {

win::LRESULT LresultFromDocument(std::shared_ptr<Tree> page) {
    if (!page) return 0;
    auto& r = TheResults();
    std::lock_guard lock(r.mutex);
    // Numbers run from 1 to 0x7FFF0000; after that one the remainder is 0, so the next is 1 again.
    r.last = r.last % 0x7FFF0000 + 1;  // never 0, never negative
    r.pages.emplace_back(r.last, std::move(page));
    // A 257th waiting page drops the oldest, which bounds what unanswered requests keep alive.
    if (r.pages.size() > kKeptResults) r.pages.pop_front();
    return r.last;
}

}  // namespace detail

std::shared_ptr<Document> ObjectFromLresult(win::LRESULT result) {
    if (detail::Faulted(Op::ObjectFromLresult) || result == 0) return nullptr;
    std::shared_ptr<detail::Tree> page;
    {
        auto& r = TheResults();
        std::lock_guard lock(r.mutex);
        for (auto it = r.pages.begin(); it != r.pages.end(); ++it) {
            if (it->first != result) continue;
            page = std::move(it->second);
            r.pages.erase(it);
            break;
        }
    }
    if (!page) return nullptr;
    return std::make_shared<Document>(std::move(page));
}

std::shared_ptr<Document> DocumentFromWindow(win::HWND window, std::uint32_t timeoutMs) {
    const win::UINT message = win::RegisterWindowMessage(kGetObjectMessage);
    const auto sent =
        win::SendMessageTimeout(window, message, 0, 0, win::SMTO_ABORTIFHUNG, timeoutMs);
    return ObjectFromLresult(sent ? sent.result : 0);
}

}  // namespace vl::html
