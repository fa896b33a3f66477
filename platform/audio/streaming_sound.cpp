/*
 * Plays an MP3 source on a sink from a feeder thread, keeping all decoded samples in pcm_ so that
 * playback can restart at any position. Play begins a numbered run, Feed decodes and writes it
 * piece by piece, and StopRun ends it, on request or once the last sample was heard. run_ changes
 * at both ends of a run, which lets late callbacks and the feeder see that theirs is over.
 * writeMutex_ orders writes, registrations and stops on the sink and is taken before mutex_, which
 * guards the state and is free whenever a sink call may run callbacks.
 */
#include "platform/audio/streaming_sound.h"

#include <algorithm>

#include "platform/audio/devices.h"

namespace vl::audio {
namespace {

// Pieces of about 4 ms: how late a notification can be on a device that plays as written.
constexpr int kPiecesPerSecond = 250;
// How far the feeder runs ahead of a device that plays in real time.
constexpr int kAheadPerSecond = 10;  // 100 ms

}  // namespace

std::unique_ptr<StreamingSound> StreamingSound::Open(std::string_view device,
                                                     std::unique_ptr<Mp3Source> source,
                                                     std::string* error) {
    if (!source || source->SampleRate() <= 0) {
        if (error) *error = "the source is not open";
        return nullptr;
    }
    auto sink = OpenDevice(device, source->SampleRate());
    if (!sink) {
        if (error) *error = sink.error();
        return nullptr;
    }
    return std::unique_ptr<StreamingSound>(new StreamingSound(std::move(*sink), std::move(source)));
}

StreamingSound::StreamingSound(std::unique_ptr<Sink> sink, std::unique_ptr<Mp3Source> source)
    : sink_(std::move(sink)),
      source_(std::move(source)),
      sampleRate_(sink_->SampleRate()),
      feeder_([this] { Feed(); }) {}

// Stop ends the run first, so a feeder waiting for the sink wakes up. A source read in progress is
// not interrupted: the join lasts until it returns.
StreamingSound::~StreamingSound() {
    Stop();
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    changed_.notify_all();
    feeder_.join();
}

// Translates the sink's clock into a stream position: with start_ 1000, base_ 5000 and 5300
// samples played, it is 1300. The subtraction cannot wrap, because a stop empties the sink's queue
// before the next Play takes base_ from its end.
SampleCount StreamingSound::PositionLocked() const {
    if (!playing_) return start_;
    const SampleCount heard = start_ + (sink_->Played() - base_);
    return std::min(heard, cursor_);
}

SampleCount StreamingSound::Position() const {
    std::lock_guard lock(mutex_);
    return PositionLocked();
}

SampleCount StreamingSound::Length() const {
    std::lock_guard lock(mutex_);
    return pcm_.size();
}

bool StreamingSound::IsPlaying() const {
    std::lock_guard lock(mutex_);
    return playing_;
}

void StreamingSound::SetStopCallback(std::function<void()> stopped) {
    std::lock_guard lock(mutex_);
    stopped_ = std::move(stopped);
}

void StreamingSound::Register(std::uint64_t run, SampleCount position,
                              std::function<void(SampleCount)> reached) {
    // Called with writeMutex_ held and mutex_ free: a notification already due runs at once.
    SampleCount at;
    {
        std::lock_guard lock(mutex_);
        if (run != run_ || !playing_) return;
        // With start_ 1000 and base_ 5000, position 1500 lies at 5500 on the sink's clock. A
        // position before start_ maps to base_, which is already reached.
        at = base_ + (position > start_ ? position - start_ : 0);
    }
    sink_->NotifyAt(at, [this, run, reached = std::move(reached)] {
        SampleCount heard;
        {
            std::lock_guard lock(mutex_);
            // StopRun changes run_ before the sink drops its notifications, so one may still fire
            // in between; it must report nothing.
            if (run != run_) return;
            heard = PositionLocked();
        }
        reached(heard);
    });
}

void StreamingSound::Play() {
    // Held until the waiting notifications are registered, so the feeder cannot write audio past
    // their positions first.
    std::lock_guard writing(writeMutex_);
    std::multimap<SampleCount, std::function<void(SampleCount)>> waiting;
    std::uint64_t run;
    {
        std::lock_guard lock(mutex_);
        if (playing_) return;
        playing_ = true;
        run = ++run_;
        base_ = sink_->End();
        cursor_ = start_;
        drained_ = endHeard_ = false;
        // Taken out here because Register locks mutex_ itself.
        waiting.swap(waiting_);
    }
    for (auto& [position, reached] : waiting)
        Register(run, position, std::move(reached));
    changed_.notify_all();
}

void StreamingSound::NotifyAt(SampleCount position, std::function<void(SampleCount)> reached) {
    std::lock_guard writing(writeMutex_);
    std::uint64_t run;
    {
        std::lock_guard lock(mutex_);
        if (!playing_) {
            waiting_.emplace(position, std::move(reached));
            return;
        }
        run = run_;
    }
    Register(run, position, std::move(reached));
}

void StreamingSound::StopRun(bool atEnd) {
    std::function<void()> stopped;
    {
        std::lock_guard writing(writeMutex_);
        {
            std::lock_guard lock(mutex_);
            // Stopping an idle sound changes nothing: notifications asked for before Play stay in
            // waiting_, and the stop callback is not called.
            if (!playing_) return;
            start_ = atEnd ? cursor_ : PositionLocked();
            playing_ = false;
            ++run_;
            waiting_.clear();
            stopped = stopped_;
        }
        // The sink waits here for a callback running on another thread, and that callback may need
        // mutex_, so only writeMutex_ is held.
        sink_->Stop();
    }
    changed_.notify_all();
    // Called with both locks released, so the listener may call Play or SetPosition. At the
    // natural end this is the feeder thread, otherwise the thread that asked for the stop.
    if (stopped) stopped();
}

void StreamingSound::Stop() {
    StopRun(false);
}

void StreamingSound::Reset() {
    SetPosition(0);
}

void StreamingSound::SetPosition(SampleCount position) {
    StopRun(false);
    std::lock_guard lock(mutex_);
    // May lie beyond what is decoded: the feeder then decodes up to it before writing. If the
    // stream ends earlier, the run ends without a sound.
    start_ = position;
}

// Writes the next piece of the run; false when there is nothing to write now (the stream is
// decoded to its end and written). Called with mutex_ held through `lock`.
bool StreamingSound::WriteNext(std::unique_lock<std::mutex>& lock) {
    const std::uint64_t run = run_;
    // At 22050 Hz a piece is 88 samples, and one read below asks for up to 1408.
    const std::size_t piece = std::max(1, sampleRate_ / kPiecesPerSecond);
    if (cursor_ >= pcm_.size()) {
        if (sourceEnded_) return false;
        // Decoding may wait for bytes still to come: not under the lock.
        lock.unlock();
        std::vector<std::int16_t> more;
        const std::size_t n = source_->Read(more, piece * 16);
        lock.lock();
        // Kept even if the run ended during the read: the samples belong to the stream, and the
        // source will not give them again.
        pcm_.insert(pcm_.end(), more.begin(), more.end());
        if (n == 0) sourceEnded_ = true;
        return true;
    }
    const SampleCount from = cursor_;
    const SampleCount to = std::min<SampleCount>(from + piece, pcm_.size());
    const std::vector<std::int16_t> audio(pcm_.begin() + std::ptrdiff_t(from),
                                          pcm_.begin() + std::ptrdiff_t(to));
    lock.unlock();
    {
        std::lock_guard writing(writeMutex_);
        bool current;
        {
            std::lock_guard relock(mutex_);
            current = run == run_ && playing_;
            // Moved before the write, since the write itself may fire a notification whose
            // position is capped at cursor_. writeMutex_ stays held across both, so a stop cannot
            // come between the check and the write.
            if (current) cursor_ = to;
        }
        if (current) sink_->Write(audio);
    }
    lock.lock();
    return true;
}

void StreamingSound::Feed() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return quit_ || playing_; });
        if (quit_) return;
        const std::uint64_t run = run_;
        if (WriteNext(lock)) {
            if (run != run_ || !playing_) continue;
            // Stay a little ahead of a device that plays in real time.
            const SampleCount ahead = SampleCount(sampleRate_ / kAheadPerSecond);
            const SampleCount end = sink_->End();
            // At 22050 Hz `ahead` is 2205: with end 10000 and 7000 played, the feeder sleeps until
            // 7795. A device that plays as written has nothing queued, so this is skipped.
            if (end - sink_->Played() > ahead) {
                // Cleared before asking, because the notification may run inside NotifyAt itself.
                drained_ = false;
                lock.unlock();
                sink_->NotifyAt(end - ahead, [this, run] {
                    {
                        std::lock_guard relock(mutex_);
                        if (run == run_) drained_ = true;
                    }
                    changed_.notify_all();
                });
                lock.lock();
                // A stop drops the notification, so the change of run_ must end this wait too.
                changed_.wait(lock, [&] { return quit_ || run != run_ || drained_; });
            }
            continue;
        }
        // Everything is written: the sound ends when its last sample has been heard.
        const SampleCount last = base_ + (cursor_ - start_);
        endHeard_ = false;
        lock.unlock();
        sink_->NotifyAt(last, [this, run] {
            {
                std::lock_guard relock(mutex_);
                if (run == run_) endHeard_ = true;
            }
            changed_.notify_all();
        });
        lock.lock();
        changed_.wait(lock, [&] { return quit_ || run != run_ || endHeard_; });
        if (run == run_ && endHeard_) {
            lock.unlock();
            // Leaves start_ at the end of the stream, so another Play without SetPosition finds
            // nothing to write and ends again.
            StopRun(true);
            lock.lock();
        }
    }
}

}  // namespace vl::audio
