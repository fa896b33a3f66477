// The thread on which a test engine fires its events when a test asks for threaded events: jobs
// run one after another in the order they were posted; the thread ends after the last one.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace vl::speech::testing {

class EventThread {
public:
    EventThread();
    // Runs what is still queued, then ends the thread. On the thread itself (an engine whose last
    // reference a listener lets go during an event) the thread ends on its own after the job.
    ~EventThread();
    EventThread(const EventThread&) = delete;
    EventThread& operator=(const EventThread&) = delete;

    void Post(std::function<void()> job);

private:
    // Shared with the thread, which may outlive this object (see the destructor).
    struct Queue {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<std::function<void()>> jobs;
        bool ending = false;
    };
    static void Run(const std::shared_ptr<Queue>& queue);

    std::shared_ptr<Queue> queue_ = std::make_shared<Queue>();
    std::thread thread_;
};

}  // namespace vl::speech::testing
