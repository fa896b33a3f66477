#include "platform/audio/alsa_sink.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace vl::audio {
namespace {

using Nanos = std::chrono::nanoseconds;

// The card's buffer: short, so that a stop or pause is heard to take effect quickly. The card is
// handed audio this far ahead of the layer clock, so that it never runs dry while the clock keeps
// up with it.
constexpr unsigned kLatencyMicros = 50'000;
// The clock is looked at at least this often while playing, so Played() is never staler.
constexpr auto kLookEvery = std::chrono::milliseconds(10);

// ALSA writes what fails to standard error before it answers; the answer is what is reported. A
// machine without a card would otherwise print a screenful for each look at the default output.
void Silent(const char*, int, const char*, int, const char*, ...) {}
void QuietLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(Silent); });
}

// Hands queued audio to the card as the layer clock reaches it (and a buffer's worth beyond), and
// counts it played only when the clock has reached it and the card has played it (what it was
// given less what it still holds), so notifications follow what is heard. Pausing and stopping
// drop the card's buffer: a pause keeps the unheard samples queued, a stop drops them.
class AlsaSink final : public Sink {
public:
    AlsaSink(snd_pcm_t* pcm, int sampleRate)
        : Sink(sampleRate), pcm_(pcm), thread_([this] { Run(); }) {}
    ~AlsaSink() override {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        cv_.notify_all();
        thread_.join();
        snd_pcm_close(pcm_);
    }
    std::string DeviceName() const override { return "alsa"; }

protected:
    void Changed() override {
        {
            std::lock_guard lock(mutex_);
            ++changes_;
        }
        cv_.notify_all();
    }

private:
    void Drop() {
        snd_pcm_drop(pcm_);
        snd_pcm_prepare(pcm_);
        inCard_ = 0;
    }

    SampleCount SamplesIn(Nanos time) const {
        return static_cast<SampleCount>(time.count()) * static_cast<SampleCount>(SampleRate()) /
               1'000'000'000ull;
    }
    Nanos TimeOf(SampleCount samples) const {
        const auto rate = static_cast<SampleCount>(SampleRate());
        return Nanos((samples * 1'000'000'000ull + rate - 1) / rate);
    }

    // Hands the card what is queued up to `until` (a position on the played clock).
    void Hand(SampleCount until) {
        const SampleCount given = Played() + inCard_;
        if (until <= given) return;
        const auto samples = CopyQueued(inCard_, until - given);
        if (samples.empty()) return;
        // Blocks while the card's buffer is full: a card slower than the clock paces playing.
        snd_pcm_sframes_t n = snd_pcm_writei(pcm_, samples.data(), samples.size());
        if (n < 0) n = snd_pcm_recover(pcm_, static_cast<int>(n), 1) < 0 ? -1 : 0;
        if (n > 0) inCard_ += static_cast<SampleCount>(n);
    }

    // Moves the clock over what the card has played of what it was given, up to `due`.
    void CountHeard(SampleCount due, std::uint64_t stops) {
        snd_pcm_sframes_t delay = 0;
        if (snd_pcm_delay(pcm_, &delay) < 0 || delay < 0) delay = 0;  // underrun: all heard
        const SampleCount held = std::min<SampleCount>(static_cast<SampleCount>(delay), inCard_);
        const SampleCount played = Played();
        const SampleCount heard = std::min(inCard_ - held, due > played ? due - played : 0);
        if (heard > 0) inCard_ -= PlayQueued(heard, stops);
    }

    void Run() {
        const SampleCount lead = SamplesIn(std::chrono::microseconds(kLatencyMicros));
        std::uint64_t stops = StopCount();
        std::uint64_t pauses = PauseCount();
        bool wasPaused = false;
        bool playing = false;  // false: the clock's reference is taken afresh
        win::TimePoint anchor;
        SampleCount playedAtAnchor = 0;
        std::unique_lock lock(mutex_);
        while (!quit_) {
            const std::uint64_t seen = changes_;
            lock.unlock();
            // A pause that comes and goes between the reads would leave the clock reading after
            // the resume against a reference from before the pause: read again instead.
            const std::uint64_t pausesNow = PauseCount();
            const bool paused = IsPaused();
            const win::TimePoint now = win::Now();
            if (PauseCount() != pausesNow) {
                lock.lock();
                continue;
            }
            if (StopCount() != stops || (paused && !wasPaused)) {
                stops = StopCount();
                Drop();
                playing = false;
            }
            wasPaused = paused;
            if (pausesNow != pauses) playing = false;
            pauses = pausesNow;
            win::Deadline wake;
            if (!paused && Queued() > 0) {
                if (!playing) {
                    playing = true;
                    anchor = now;
                    playedAtAnchor = Played();
                }
                const SampleCount due = playedAtAnchor + SamplesIn(now - anchor);
                Hand(due + lead);
                CountHeard(due, stops);
                // Ran dry: the next audio starts playing when it arrives, not in the past.
                if (Queued() == 0) playing = false;
                // Wake when the next notification or the end of the queue is due, and at least
                // every look so that Played() stays fresh. A card behind the clock still holds
                // what is due: it is looked at again a look later, not at once.
                const SampleCount played = Played();
                const SampleCount target =
                    std::max(std::min(NextNotification(), End()), played + 1);
                const win::TimePoint dueAt = anchor + TimeOf(target - playedAtAnchor);
                wake = dueAt > now ? std::min(dueAt, now + kLookEvery) : now + kLookEvery;
            } else {
                playing = false;
            }
            lock.lock();
            win::WaitUntil(cv_, lock, wake, [&] { return quit_ || changes_ != seen; });
        }
    }

    snd_pcm_t* pcm_;
    SampleCount inCard_ = 0;  // given to the card, not yet counted played
    std::mutex mutex_;
    std::condition_variable cv_;
    std::uint64_t changes_ = 0;
    bool quit_ = false;
    std::thread thread_;
};

}  // namespace

bool AlsaAvailable() {
    QuietLibrary();
    // Opened without waiting: a card another program holds is not this machine's output now.
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return false;
    snd_pcm_close(pcm);
    return true;
}

Result<std::unique_ptr<Sink>, std::string> OpenAlsa(const std::string& pcmName, int sampleRate) {
    QuietLibrary();
    snd_pcm_t* pcm = nullptr;
    int rc = snd_pcm_open(&pcm, pcmName.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
    if (rc == 0)
        rc = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                                static_cast<unsigned>(sampleRate), 1, kLatencyMicros);
    if (rc < 0) {
        if (pcm) snd_pcm_close(pcm);
        return Failure("ALSA output \"" + pcmName + "\": " + snd_strerror(rc));
    }
    return std::make_unique<AlsaSink>(pcm, sampleRate);
}

}  // namespace vl::audio
