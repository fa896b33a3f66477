#include "platform/audio/null_sink.h"

#include <algorithm>
#include <chrono>

namespace vl::audio {
namespace {

// The clock is looked at at least this often while playing, so Played() is never staler.
constexpr auto kQuantum = std::chrono::milliseconds(10);

}  // namespace

NullSink::NullSink(int sampleRate) : Sink(sampleRate), thread_([this] { Run(); }) {}

NullSink::~NullSink() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    cv_.notify_all();
    thread_.join();
}

void NullSink::Changed() {
    {
        std::lock_guard lock(mutex_);
        ++changes_;
    }
    cv_.notify_all();
}

void NullSink::Run() {
    using Nanos = std::chrono::nanoseconds;
    const auto rate = static_cast<std::uint64_t>(SampleRate());
    const auto timeOf = [rate](SampleCount samples) {
        return Nanos((samples * 1'000'000'000ull + rate - 1) / rate);
    };

    std::unique_lock lock(mutex_);
    bool playing = false;  // false: the time reference must be taken afresh
    win::TimePoint anchor;
    SampleCount playedSinceAnchor = 0;
    std::uint64_t pauses = 0;
    while (!quit_) {
        // A pause that comes and goes between the two reads would leave the clock reading
        // after the resume against an anchor from before the pause, and the paused time
        // would then play all at once; read again instead.
        const std::uint64_t pausesNow = PauseCount();
        const auto now = win::Now();
        if (PauseCount() != pausesNow) continue;
        if (!playing || pausesNow != pauses) {
            anchor = now;
            playedSinceAnchor = 0;
            pauses = pausesNow;
            playing = true;
        }
        const auto elapsed = std::chrono::duration_cast<Nanos>(now - anchor).count();
        const SampleCount due = static_cast<SampleCount>(elapsed) * rate / 1'000'000'000ull;
        if (due > playedSinceAnchor) {
            const SampleCount want = due - playedSinceAnchor;
            lock.unlock();
            const SampleCount got = PlayQueued(want);
            lock.lock();
            playedSinceAnchor += got;
            // Ran dry: the next audio starts playing when it arrives, not in the past.
            if (got < want) playing = false;
        }

        const std::uint64_t seen = changes_;
        const bool idle = IsPaused() || Queued() == 0;
        if (idle) playing = false;
        win::Deadline wake;
        if (!idle) {
            // Wake when the next notification or the end of the queue is due, and at least
            // every quantum so that Played() stays fresh.
            const SampleCount played = Played();
            const SampleCount target = std::max(std::min(NextNotification(), End()), played + 1);
            wake = std::min(anchor + timeOf(playedSinceAnchor + (target - played)),
                            now + Nanos(kQuantum));
        }
        win::WaitUntil(cv_, lock, wake, [&] { return quit_ || changes_ != seen; });
    }
}

}  // namespace vl::audio
