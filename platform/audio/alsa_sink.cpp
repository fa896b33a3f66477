#include "platform/audio/alsa_sink.h"

#include <alsa/asoundlib.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace vl::audio {
namespace {

// The card's buffer: short, so that a stop or pause is heard to take effect quickly.
constexpr unsigned kLatencyMicros = 50'000;
constexpr SampleCount kChunkMs = 10;

// Hands queued audio to the card and counts it played only when the card has played it (what it
// was given less what it still holds), so notifications follow what is heard. Pausing and
// stopping drop the card's buffer: a pause keeps the unheard samples queued, a stop drops them.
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

    // Moves the clock over what the card has played of what it was given.
    void CountHeard(std::uint64_t stops) {
        snd_pcm_sframes_t delay = 0;
        if (snd_pcm_delay(pcm_, &delay) < 0 || delay < 0) delay = 0;  // underrun: all heard
        const SampleCount held = std::min<SampleCount>(static_cast<SampleCount>(delay), inCard_);
        inCard_ -= PlayQueued(inCard_ - held, stops);
    }

    void Run() {
        const SampleCount chunk = static_cast<SampleCount>(SampleRate()) * kChunkMs / 1000;
        std::uint64_t stops = StopCount();
        bool wasPaused = false;
        std::unique_lock lock(mutex_);
        while (!quit_) {
            const std::uint64_t seen = changes_;
            lock.unlock();
            const bool paused = IsPaused();
            if (StopCount() != stops || (paused && !wasPaused)) {
                stops = StopCount();
                Drop();
            }
            wasPaused = paused;
            bool idle = paused;
            if (!paused) {
                const auto samples = CopyQueued(inCard_, chunk);
                if (!samples.empty()) {
                    // Blocks while the card's buffer is full: this is what paces playing.
                    snd_pcm_sframes_t n = snd_pcm_writei(pcm_, samples.data(), samples.size());
                    if (n < 0) n = snd_pcm_recover(pcm_, static_cast<int>(n), 1) < 0 ? -1 : 0;
                    if (n > 0) inCard_ += static_cast<SampleCount>(n);
                }
                CountHeard(stops);
                idle = samples.empty() && inCard_ == 0;
            }
            lock.lock();
            // While the card plays out its last samples, look again every chunk.
            const win::Deadline wake =
                idle ? win::Deadline{} : win::Now() + std::chrono::milliseconds(kChunkMs);
            if (idle || CopyQueued(inCard_, 1).empty())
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
    int card = -1;
    return snd_card_next(&card) == 0 && card >= 0;
}

Result<std::unique_ptr<Sink>, std::string> OpenAlsa(const std::string& pcmName, int sampleRate) {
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
