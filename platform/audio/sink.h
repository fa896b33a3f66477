// An audio output with a played-time clock. Engines write 16-bit mono PCM into a sink and ask
// to be told when the listener has actually heard a given sample, so that word and bookmark
// events follow the sound rather than the synthesiser.
//
// The clock counts samples played since the sink was opened. It only moves forward: pausing holds
// it, and Stop drops the audio not yet played (it is never played, so the clock does not count
// it). A device decides how fast queued audio is played: as fast as it is written, in real time,
// or when a test says so.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/clock.h"

namespace vl::audio {

using SampleCount = std::uint64_t;

class Sink {
public:
    virtual ~Sink() = default;
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;

    int SampleRate() const { return sampleRate_; }
    // The device's name as OpenDevice knows it ("virtual", "null", "wav", "alsa").
    virtual std::string DeviceName() const = 0;

    // Queues samples behind those already queued; never blocks. Answers the position on the
    // played clock at which the first of them will play.
    SampleCount Write(std::span<const std::int16_t> samples);
    // Pause holds the played clock (queued audio and notifications wait); Resume lets it run on.
    void Pause();
    void Resume();
    bool IsPaused() const;
    // Drops every queued sample and every pending notification. On return no notification
    // callback is running, unless Stop was called from inside one.
    void Stop();

    SampleCount Played() const;  // samples played so far
    SampleCount End() const;     // where the next written sample will play: played + queued

    // Calls `callback` once the played clock reaches `position` (at once when it already has,
    // unless paused: a paused sink tells nothing until it resumes).
    // Callbacks run one at a time, in order of position and then of registration, on the thread
    // that moves the clock; they may call the sink again.
    void NotifyAt(SampleCount position, std::function<void()> callback);
    // Waits until the played clock reaches `position` and the notifications due by then have
    // run; false when the deadline passed first.
    bool WaitPlayed(SampleCount position, win::Deadline deadline);

protected:
    explicit Sink(int sampleRate) : sampleRate_(sampleRate) {}

    // Plays up to `max` queued samples now: hands them to Output, moves the clock and fires the
    // notifications that became due. Answers how many were played (none while paused, and none
    // when `stops` is given and Stop has been called since StopCount() answered it).
    SampleCount PlayQueued(SampleCount max, std::optional<std::uint64_t> stops = std::nullopt);
    // A copy of up to `max` queued samples from `from` on, for devices that buffer audio
    // themselves and count it played only when the hardware says it was heard.
    std::vector<std::int16_t> CopyQueued(SampleCount from, SampleCount max) const;
    std::uint64_t StopCount() const;
    SampleCount Queued() const;
    // The position of the earliest pending notification, or End() when there is none.
    SampleCount NextNotification() const;
    // Counts Pause calls, so that a pacing thread knows its time reference is stale.
    std::uint64_t PauseCount() const;

    // The device receives played samples here, in order (called with the sink's lock held).
    virtual void Output(std::span<const std::int16_t>) {}
    // Each notification asked for (NotifyAt), where it lies, before it can fire (called with the
    // sink's lock held): a device of tests sees where an engine placed its events in its audio.
    virtual void NotificationAsked(SampleCount /*position*/) {}
    // Something a device may react to happened: a write, a resume, a stop or a new notification.
    // Called without the lock.
    virtual void Changed() {}

private:
    void MoveDue();  // pending notifications the clock has reached become due
    void FireDue(std::unique_lock<std::mutex>& lock);

    const int sampleRate_;
    mutable std::mutex mutex_;
    std::condition_variable playedCv_;
    std::deque<std::int16_t> queue_;
    SampleCount played_ = 0;
    bool paused_ = false;
    std::uint64_t pauseCount_ = 0;
    std::uint64_t stopCount_ = 0;
    std::multimap<SampleCount, std::function<void()>> pending_;
    std::deque<std::function<void()>> due_;
    bool firing_ = false;
    std::thread::id firingThread_;
};

}  // namespace vl::audio
