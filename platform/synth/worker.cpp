/*
 * Runs speech jobs one at a time on its own thread, turning each segment's text into audio in the
 * channel's sink and its marks into notifications at sample positions. Submit only queues; Run
 * takes jobs from the front and passes them to Serve with the queue unlocked. Serve compares the
 * job's epoch with the channel's under writeMutex before it writes or notifies, so an outdated job
 * ends early.
 */
#include "platform/synth/worker.h"

#include <algorithm>

#include "platform/synth/espeak_engine.h"
#include "platform/synth/mark_mapper.h"

namespace vl::synth {

Worker::Worker() : thread_([this] { Run(); }) {}

// Jobs still queued are dropped, but one already in Serve must return before the join ends.
Worker::~Worker() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    cv_.notify_all();
    thread_.join();
}

void Worker::Submit(Job job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    cv_.notify_all();
}

void Worker::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        cv_.wait(lock, [&] { return quit_ || !jobs_.empty(); });
        if (quit_) return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        Serve(job);
        lock.lock();
    }
}

void Worker::Serve(const Job& job) {
    ChannelState& channel = *job.channel;
    audio::Sink& sink = *channel.sink;
    // Read with writeMutex held, so a purge cannot slip between the check and a write.
    const auto current = [&] { return job.epoch == channel.epoch; };
    {
        std::lock_guard lock(channel.writeMutex);
        if (!current()) return;
    }
    // Loading a voice takes milliseconds, so it is done only when the voice changes.
    if (job.voice != currentVoice_) {
        espeak::SetVoice(job.voice);
        currentVoice_ = job.voice;
    }

    audio::SampleCount lastPosition = 0;
    const auto place = [&](std::size_t segment, audio::SampleCount start,
                           const std::vector<PlacedMark>& placed) {
        for (const PlacedMark& p : placed) {
            // Positions never go back, even across segments: after 1300, a word at start 1000 +
            // sample 200 is placed at 1300.
            lastPosition = std::max(lastPosition, start + p.sample);
            MarkEvent mark{job.id, segment, p.index, p.mark.tag, lastPosition};
            sink.NotifyAt(lastPosition,
                          channel.Poster({ChannelEvent::Kind::Mark, job.epoch, job.id, mark}));
        }
    };

    for (std::size_t s = 0; s < job.segments.size(); ++s) {
        const Segment& segment = job.segments[s];
        const SynthText text(segment.text);
        MarkMapper mapper(segment.marks);
        audio::SampleCount start;
        {
            std::lock_guard lock(channel.writeMutex);
            if (!current()) return;
            // Word samples count from the segment's beginning, so the sink's end before its first
            // write is the base added to them.
            start = sink.End();
        }
        std::uint64_t produced = 0;
        espeak::SetProsody(segment.prosody);
        espeak::Synthesize(text.Utf8(), [&](std::span<const std::int16_t> audio,
                                            const std::vector<espeak::WordStart>& words) {
            std::lock_guard lock(channel.writeMutex);
            // The lock is free between callbacks, so the epoch may have changed since the last
            // one.
            if (!current()) return false;
            // The audio first: a mark the clock has already passed is reported at once when it
            // is placed, and its event must not hold back the sound.
            if (!audio.empty()) {
                sink.Write(audio);
                produced += audio.size();
            }
            for (const auto& w : words)
                place(s, start, mapper.AtWord(text.OffsetOf(w.textPosition), w.sample));
            return true;
        });
        std::lock_guard lock(channel.writeMutex);
        if (!current()) return;
        place(s, start, mapper.AtEnd(produced));
    }

    std::lock_guard lock(channel.writeMutex);
    if (!current()) return;
    // Keeps Done from preceding the last mark: with lastPosition 1200 and End 1150, it goes to
    // 1200.
    const auto end = std::max(lastPosition, sink.End());
    sink.NotifyAt(end, channel.Poster({ChannelEvent::Kind::Done, job.epoch, job.id, {}}));
    {
        // Taken while writeMutex is held, so code needing both locks must take them in that order.
        std::lock_guard stateLock(channel.mutex);
        if (channel.synthesising > 0) --channel.synthesising;
    }
    channel.cv.notify_all();
}

}  // namespace vl::synth
