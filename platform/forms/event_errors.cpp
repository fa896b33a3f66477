#include "platform/forms/event_errors.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/text.h"
#include "platform/win/message_queue.h"

namespace vl::forms {
namespace {

struct Registration {
    win::ThreadId thread;
    EventErrorReceiver receiver;
};

// Newest last. The lock guards the list only: a receiver runs outside it, so that it may make or
// drop a registration itself.
struct Receivers {
    std::mutex mutex;
    std::vector<std::shared_ptr<Registration>> list;
};

Receivers& TheReceivers() {
    static auto* receivers = new Receivers;  // never destroyed: events may come during exit
    return *receivers;
}

std::shared_ptr<Registration> NewestOf(win::ThreadId thread) {
    Receivers& r = TheReceivers();
    std::lock_guard lock(r.mutex);
    for (auto it = r.list.rbegin(); it != r.list.rend(); ++it)
        if ((*it)->thread == thread) return *it;
    return nullptr;
}

}  // namespace

std::shared_ptr<void> ReportEventErrors(EventErrorReceiver receiver) {
    auto registration = std::make_shared<Registration>(
        Registration{.thread = win::CurrentThreadId(), .receiver = std::move(receiver)});
    {
        Receivers& r = TheReceivers();
        std::lock_guard lock(r.mutex);
        r.list.push_back(registration);
    }
    return std::shared_ptr<void>(registration.get(), [registration](void*) {
        Receivers& r = TheReceivers();
        std::lock_guard lock(r.mutex);
        std::erase(r.list, registration);
    });
}

namespace detail {

void ReportEventError(std::u16string_view where) noexcept {
    try {
        const vb::ErrorInfo error = vb::CurrentErrorInfo();
        if (const auto registration = NewestOf(win::CurrentThreadId())) {
            registration->receiver(where, error);
            return;
        }
        std::fprintf(stderr, "%s: error %d (%s): %s\n", text::ToUtf8(where).c_str(),
                     static_cast<int>(error.number), text::ToUtf8(error.source).c_str(),
                     text::ToUtf8(error.description).c_str());
    } catch (...) {
        // A report that fails has nowhere else to go.
    }
}

}  // namespace detail
}  // namespace vl::forms
