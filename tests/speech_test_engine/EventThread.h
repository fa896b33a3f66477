// The thread on which a test engine fires its events when a test asks for threaded events: jobs
// run one after another in the order they were posted; the thread ends after the last one.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace vl::speech::testing {

class EventThread {
public:
    EventThread();
    ~EventThread();  // runs what is still queued, then ends the thread
    EventThread(const EventThread&) = delete;
    EventThread& operator=(const EventThread&) = delete;

    void Post(std::function<void()> job);

private:
    void Run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool ending_ = false;
    std::thread thread_;
};

}  // namespace vl::speech::testing
