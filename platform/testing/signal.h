#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vl::testing {

// A flag one thread raises and another waits for without pumping its own messages. The wait is
// bounded only against a hang: a test that reaches it expects the flag to come.
class Signal {
public:
    void Raise() {
        std::lock_guard lock(mutex_);
        raised_ = true;
        changed_.notify_all();
    }
    bool Wait() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(60), [&] { return raised_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool raised_ = false;
};

}  // namespace vl::testing
