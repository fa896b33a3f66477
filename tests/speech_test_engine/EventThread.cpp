#include "tests/speech_test_engine/EventThread.h"

#include "platform/win/clock.h"

namespace vl::speech::testing {

EventThread::EventThread() : thread_([this] { Run(); }) {}

EventThread::~EventThread() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void EventThread::Post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_all();
}

void EventThread::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        win::WaitUntil(wake_, lock, std::nullopt, [&] { return ending_ || !jobs_.empty(); });
        if (jobs_.empty()) return;
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
}

}  // namespace vl::speech::testing
