#include "tools/RunScenario/RunAudio.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/audio/devices.h"
#include "platform/audio/virtual_sink.h"
#include "platform/audio/wav_file.h"
#include "platform/base/guarded.h"
#include "platform/synth/speech_service.h"
#include "platform/win/clock.h"

namespace vl::run {
namespace {

using namespace std::chrono_literals;
using audio::SampleCount;

// The WAV file's player moves the clock at most this much at a time, and stops at every
// notification, so that an event is heard before the audio after it plays.
constexpr auto kStep = 10ms;
// How long the first event of a stretch of audio may take to reach the scenario (the first one of
// a run comes through threads and objects that are still starting), how long one of a later
// notification may (a notification of the engines' own, such as a streaming sound's refill,
// brings none and costs this wait), and how long the events of one notification may straggle.
constexpr auto kFirstEventOfStretchWait = 250ms;
constexpr auto kEventWait = 5ms;
constexpr auto kQuietWait = 3ms;
// How often the real-time player moves the clocks on.
constexpr auto kRealTimeTick = 5ms;

SampleCount SamplesIn(std::chrono::nanoseconds time, int sampleRate) {
    return SampleCount(std::chrono::duration<double>(time).count() * sampleRate);
}

}  // namespace

class RunSink;

struct RunAudio::Shared {
    std::filesystem::path wavPath;  // empty: real time
    std::string soundCard;          // real time: the card the audio is passed on to, if any
    Guarded<std::vector<RunSink*>> sinks;

    std::mutex mutex;  // guards what follows
    std::condition_variable changed;
    std::uint64_t eventsHeard = 0;
    double retiredSeconds = 0;  // played by sinks that are gone
    bool quit = false;

    // Only the player thread writes the file, from inside the sinks' Advance.
    std::unique_ptr<audio::WavWriter> wav;
    int wavRate = 0;

    std::thread player;

    void Write(int sampleRate, std::span<const std::int16_t> samples);
    void Play();
    // After a notification: waits until the events it brought have been heard.
    void WaitForEvents(std::uint64_t heardBefore, std::chrono::milliseconds firstWait);
    // One step of the WAV file's player on one sink; sets `wait` when the events of a
    // notification must be heard before anything else plays. Answers whether it played.
    struct Wait {
        std::uint64_t heardBefore;
        std::chrono::milliseconds first;
    };
    bool StepWav(RunSink& sink, std::uint64_t heard, std::optional<Wait>& wait);
    bool StepRealTime(RunSink& sink);
};

// The default device of the engines while the run lasts: plays only when the run's player says so.
class RunSink final : public audio::VirtualSink {
public:
    RunSink(std::shared_ptr<RunAudio::Shared> shared, int sampleRate,
            std::unique_ptr<audio::Sink> card)
        : VirtualSink(sampleRate, Pace::Manual),
          shared_(std::move(shared)),
          card_(std::move(card)) {
        shared_->sinks.Lock()->push_back(this);
    }
    ~RunSink() override {
        std::erase(*shared_->sinks.Lock(), this);
        std::lock_guard lock(shared_->mutex);
        shared_->retiredSeconds += double(Played()) / SampleRate();
    }
    // Where the next notification is due, or End() when none is pending.
    SampleCount NextNotificationAt() const { return NextNotification(); }

    // The player's own bookkeeping (its thread alone uses it).
    bool drained = true;  // everything queued had been played
    std::uint64_t heardAtDrain = 0;
    bool running = false;  // real time: playing since `base`
    win::TimePoint base{};
    SampleCount playedAtBase = 0;

protected:
    void Output(std::span<const std::int16_t> samples) override {
        if (card_)
            card_->Write(samples);
        else if (!shared_->wavPath.empty())
            shared_->Write(SampleRate(), samples);
    }

private:
    std::shared_ptr<RunAudio::Shared> shared_;
    std::unique_ptr<audio::Sink> card_;
};

void RunAudio::Shared::Write(int sampleRate, std::span<const std::int16_t> samples) {
    // The file takes the rate of the engine that plays first.
    if (!wav || (wav->SampleCount() == 0 && wavRate != sampleRate)) {
        wav.reset();
        wav = audio::WavWriter::Create(wavPath, sampleRate);
        wavRate = sampleRate;
    }
    if (wav) wav->Append(samples);
}

void RunAudio::Shared::WaitForEvents(std::uint64_t heardBefore,
                                     std::chrono::milliseconds firstWait) {
    std::unique_lock lock(mutex);
    if (!changed.wait_for(lock, firstWait, [&] { return quit || eventsHeard != heardBefore; }))
        return;
    for (std::uint64_t heard = eventsHeard; !quit; heard = eventsHeard) {
        if (!changed.wait_for(lock, kQuietWait, [&] { return quit || eventsHeard != heard; }))
            return;
    }
}

bool RunAudio::Shared::StepWav(RunSink& sink, std::uint64_t heard, std::optional<Wait>& wait) {
    const SampleCount now = sink.Played();
    const SampleCount end = sink.End();
    if (now == end) {
        if (!sink.drained) sink.heardAtDrain = heard;
        sink.drained = true;
        return false;
    }
    // Audio after a silence: the notifications at its very start fired as they were placed,
    // where the player cannot see them; their events are waited for first.
    if (sink.drained) {
        sink.drained = false;
        wait = Wait{sink.heardAtDrain, kFirstEventOfStretchWait};
        return false;
    }
    const SampleCount next = sink.NextNotificationAt();
    // A notification at the very end of the queue is not waited for: nothing plays past it
    // before more audio comes.
    const bool notificationAhead = next > now && next < end;
    SampleCount target = std::min(end, now + SamplesIn(kStep, sink.SampleRate()));
    if (notificationAhead) target = std::min(target, next);
    // A paused sink plays nothing.
    const bool played = sink.Advance(target - now) > 0;
    if (notificationAhead && sink.Played() == next) wait = Wait{heard, kEventWait};
    return played;
}

bool RunAudio::Shared::StepRealTime(RunSink& sink) {
    if (sink.Queued() == 0 || sink.IsPaused()) {
        sink.running = false;
        return false;
    }
    const win::TimePoint now = win::Now();
    if (!sink.running) {
        sink.running = true;
        sink.base = now;
        sink.playedAtBase = sink.Played();
    }
    const SampleCount due = sink.playedAtBase + SamplesIn(now - sink.base, sink.SampleRate());
    return due > sink.Played() && sink.Advance(due - sink.Played()) > 0;
}

void RunAudio::Shared::Play() {
    for (;;) {
        std::uint64_t heard = 0;
        {
            std::lock_guard lock(mutex);
            if (quit) return;
            heard = eventsHeard;
        }
        bool played = false;
        std::optional<Wait> wait;
        {
            const auto live = sinks.Lock();
            for (RunSink* sink : *live) {
                played =
                    (wavPath.empty() ? StepRealTime(*sink) : StepWav(*sink, heard, wait)) || played;
                if (wait) break;
            }
        }
        if (wait) {
            WaitForEvents(wait->heardBefore, wait->first);
            continue;
        }
        std::unique_lock lock(mutex);
        if (quit) return;
        if (!wavPath.empty() && played) continue;
        // The WAV file's player looks again soon for the synthesiser's next audio; the real-time
        // one at its pace.
        changed.wait_for(lock, wavPath.empty() ? kRealTimeTick : std::chrono::milliseconds(1));
    }
}

RunAudio::RunAudio(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

std::unique_ptr<RunAudio> RunAudio::Open(const AudioOutput& output, std::string* error) {
    auto shared = std::make_shared<Shared>();
    shared->wavPath = output.wav;
    if (!output.wav.empty()) {
        // Made now, so that a file that cannot be written is told at once; the first engine that
        // plays gives it its rate.
        const int rate = std::max(synth::SpeechService::Instance().SampleRate(), 8000);
        shared->wav = audio::WavWriter::Create(output.wav, rate, error);
        if (!shared->wav) return nullptr;
        shared->wavRate = rate;
    } else {
        for (const auto& device : audio::ListDevices())
            if (device.name == "alsa") shared->soundCard = device.name;
    }
    audio::SetDefaultDeviceMaker([weak = std::weak_ptr(shared)](int sampleRate)
                                     -> Result<std::unique_ptr<audio::Sink>, std::string> {
        const auto shared = weak.lock();
        if (!shared) return Failure(std::string("the run's audio is closed"));
        std::unique_ptr<audio::Sink> card;
        if (!shared->soundCard.empty()) {
            auto opened = audio::OpenDevice(shared->soundCard, sampleRate);
            if (!opened) return Failure(opened.error());
            card = std::move(*opened);
        }
        return std::unique_ptr<audio::Sink>(
            std::make_unique<RunSink>(shared, sampleRate, std::move(card)));
    });
    shared->player = std::thread([raw = shared.get()] { raw->Play(); });
    return std::unique_ptr<RunAudio>(new RunAudio(std::move(shared)));
}

RunAudio::~RunAudio() {
    audio::SetDefaultDeviceMaker(nullptr);
    {
        std::lock_guard lock(shared_->mutex);
        shared_->quit = true;
    }
    shared_->changed.notify_all();
    shared_->player.join();
}

double RunAudio::PlayedSeconds() const {
    double seconds = 0;
    {
        const auto live = shared_->sinks.Lock();
        for (const RunSink* sink : *live)
            seconds += double(sink->Played()) / sink->SampleRate();
    }
    std::lock_guard lock(shared_->mutex);
    return seconds + shared_->retiredSeconds;
}

void RunAudio::EventHeard() {
    {
        std::lock_guard lock(shared_->mutex);
        ++shared_->eventsHeard;
    }
    shared_->changed.notify_all();
}

}  // namespace vl::run
