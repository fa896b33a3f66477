/*
 * Runs posted jobs on a worker thread through a queue that the object and the thread own together.
 * Post and the destructor change the queue under its mutex and then wake Run, which takes one job
 * at a time.
 */
#include "tests/speech_test_engine/EventThread.h"

#include "platform/win/clock.h"

namespace vl::speech::testing {

EventThread::EventThread() : thread_([queue = queue_] { Run(queue); }) {}

EventThread::~EventThread() {
    {
        // Set under the mutex, so the worker cannot miss it between testing its condition and
        // going to sleep.
        std::lock_guard lock(queue_->mutex);
        queue_->ending = true;
    }
    queue_->wake.notify_all();
    if (std::this_thread::get_id() == thread_.get_id())
        thread_.detach();
    else
        thread_.join();
}

void EventThread::Post(std::function<void()> job) {
    {
        std::lock_guard lock(queue_->mutex);
        queue_->jobs.push_back(std::move(job));
    }
    queue_->wake.notify_all();
}

void EventThread::Run(const std::shared_ptr<Queue>& queue) {
    std::unique_lock lock(queue->mutex);
    for (;;) {
        win::WaitUntil(queue->wake, lock, std::nullopt,
                       [&] { return queue->ending || !queue->jobs.empty(); });
        // Empty after the wait means `ending` is set; jobs still queued are run first.
        if (queue->jobs.empty()) return;
        auto job = std::move(queue->jobs.front());
        queue->jobs.pop_front();
        // Unlocked during the job, so that the job itself may call Post.
        lock.unlock();
        job();
        lock.lock();
    }
}

}  // namespace vl::speech::testing
