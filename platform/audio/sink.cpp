#include "platform/audio/sink.h"

#include <algorithm>

namespace vl::audio {

SampleCount Sink::Write(std::span<const std::int16_t> samples) {
    SampleCount start;
    {
        std::lock_guard lock(mutex_);
        start = played_ + queue_.size();
        queue_.insert(queue_.end(), samples.begin(), samples.end());
    }
    Changed();
    return start;
}

void Sink::Pause() {
    std::lock_guard lock(mutex_);
    paused_ = true;
    ++pauseCount_;
}

void Sink::Resume() {
    {
        std::unique_lock lock(mutex_);
        if (!paused_) return;
        paused_ = false;
        MoveDue();
        FireDue(lock);
    }
    Changed();
}

bool Sink::IsPaused() const {
    std::lock_guard lock(mutex_);
    return paused_;
}

void Sink::Stop() {
    {
        std::unique_lock lock(mutex_);
        ++stopCount_;
        queue_.clear();
        pending_.clear();
        due_.clear();
        // A callback already running finishes first, so that nothing of the old audio is
        // reported after Stop returns. From inside a callback we must not wait for ourselves.
        playedCv_.wait(lock,
                       [&] { return !firing_ || firingThread_ == std::this_thread::get_id(); });
    }
    Changed();
}

SampleCount Sink::Played() const {
    std::lock_guard lock(mutex_);
    return played_;
}

SampleCount Sink::End() const {
    std::lock_guard lock(mutex_);
    return played_ + queue_.size();
}

SampleCount Sink::Queued() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

SampleCount Sink::NextNotification() const {
    std::lock_guard lock(mutex_);
    return pending_.empty() ? played_ + queue_.size() : pending_.begin()->first;
}

std::uint64_t Sink::PauseCount() const {
    std::lock_guard lock(mutex_);
    return pauseCount_;
}

void Sink::NotifyAt(SampleCount position, std::function<void()> callback) {
    {
        std::unique_lock lock(mutex_);
        NotificationAsked(position);
        // Unless paused, every pending notification lies ahead of the clock, so one already
        // reached goes first.
        if (position <= played_ && !paused_) {
            due_.push_back(std::move(callback));
            FireDue(lock);
            return;
        }
        pending_.emplace(position, std::move(callback));
    }
    Changed();
}

bool Sink::WaitPlayed(SampleCount position, win::Deadline deadline) {
    // Reached, and the notifications due by then have run (unless we are one of them).
    const auto done = [&] {
        return played_ >= position && due_.empty() &&
               (!firing_ || firingThread_ == std::this_thread::get_id());
    };
    std::unique_lock lock(mutex_);
    if (done()) return true;
    lock.unlock();
    // A notification at the position wakes a paced device exactly when it gets there.
    NotifyAt(position, [this] {
        std::lock_guard relock(mutex_);
        playedCv_.notify_all();
    });
    lock.lock();
    return win::WaitUntil(playedCv_, lock, deadline, done);
}

std::vector<std::int16_t> Sink::CopyQueued(SampleCount from, SampleCount max) const {
    std::lock_guard lock(mutex_);
    if (from >= queue_.size()) return {};
    const auto n = std::min<SampleCount>(max, queue_.size() - from);
    return {queue_.begin() + from, queue_.begin() + from + n};
}

std::uint64_t Sink::StopCount() const {
    std::lock_guard lock(mutex_);
    return stopCount_;
}

SampleCount Sink::PlayQueued(SampleCount max, std::optional<std::uint64_t> stops) {
    std::unique_lock lock(mutex_);
    if (paused_ || (stops && *stops != stopCount_)) return 0;
    const SampleCount n = std::min<SampleCount>(max, queue_.size());
    if (n == 0) return 0;
    if (n == queue_.size()) {
        std::vector<std::int16_t> chunk(queue_.begin(), queue_.end());
        queue_.clear();
        Output(chunk);
    } else {
        std::vector<std::int16_t> chunk(queue_.begin(), queue_.begin() + n);
        queue_.erase(queue_.begin(), queue_.begin() + n);
        Output(chunk);
    }
    played_ += n;
    MoveDue();
    playedCv_.notify_all();
    FireDue(lock);
    return n;
}

void Sink::MoveDue() {
    while (!pending_.empty() && pending_.begin()->first <= played_) {
        due_.push_back(std::move(pending_.begin()->second));
        pending_.erase(pending_.begin());
    }
}

void Sink::FireDue(std::unique_lock<std::mutex>& lock) {
    // One thread fires at a time, so callbacks keep their order even when two threads move the
    // clock; a callback that moves the clock itself leaves the new ones to the loop below.
    if (firing_) return;
    firing_ = true;
    firingThread_ = std::this_thread::get_id();
    while (!due_.empty()) {
        auto callback = std::move(due_.front());
        due_.pop_front();
        lock.unlock();
        try {
            callback();
        } catch (...) {
            // A failing listener must not stop the clock for the others.
        }
        lock.lock();
    }
    firing_ = false;
    firingThread_ = {};
    playedCv_.notify_all();
}

}  // namespace vl::audio
