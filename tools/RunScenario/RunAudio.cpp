#include "tools/RunScenario/RunAudio.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <utility>

#include "platform/audio/devices.h"
#include "platform/audio/virtual_sink.h"
#include "platform/synth/speech_service.h"
#include "platform/win/clock.h"

namespace vl::run {
namespace {

using namespace std::chrono_literals;

// The WAV file's player moves the clock at most this much at a time, and stops at every
// notification, so that an event is heard before the audio after it plays.
constexpr auto kStep = 10ms;
// It keeps this much of the queued audio unplayed while the synthesiser is adding to it, and
// plays the rest once nothing was added for a while.
constexpr auto kLookahead = 250ms;
constexpr auto kSettled = 50ms;
// How long an event may take to reach the scenario after its notification, and how long the
// events of one notification may straggle. A notification that brings no event of the scenario
// (the end of a request's audio) costs the first wait once.
constexpr auto kFirstEventWait = 250ms;
constexpr auto kQuietWait = 3ms;

constexpr std::string_view kWavPrefix = "wav:";

}  // namespace

// Plays only when the player says so, into the scenario's WAV file.
class RunAudio::SteppedSink final : public audio::VirtualSink {
public:
    SteppedSink(int sampleRate, std::shared_ptr<audio::WavWriter> wav)
        : VirtualSink(sampleRate, Pace::Manual), wav_(std::move(wav)) {}
    // Where the next notification is due, or End() when none is pending.
    audio::SampleCount NextNotificationAt() const { return NextNotification(); }

protected:
    void Output(std::span<const std::int16_t> samples) override { wav_->Append(samples); }

private:
    std::shared_ptr<audio::WavWriter> wav_;
};

std::unique_ptr<RunAudio> RunAudio::Open(const std::string& device, std::string* error) {
    std::unique_ptr<RunAudio> audio(new RunAudio);
    audio->device_ = device;
    if (device.starts_with(kWavPrefix)) {
        const int rate = synth::SpeechService::Instance().SampleRate();
        if (rate <= 0) {
            *error = synth::SpeechService::Instance().Error();
            return nullptr;
        }
        auto writer = audio::WavWriter::Create(device.substr(kWavPrefix.size()), rate, error);
        if (!writer) return nullptr;
        audio->wav_ = std::move(writer);
        audio->player_ = std::thread([raw = audio.get()] { raw->PlayWav(); });
    } else if (const auto tried = audio::OpenDevice(device, 16000); !tried) {
        *error = tried.error();
        return nullptr;
    }
    synth::SetDefaultSinkMaker([raw = audio.get()](int rate) { return raw->MakeSink(rate); });
    return audio;
}

RunAudio::~RunAudio() {
    synth::SetDefaultSinkMaker(nullptr);
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    changed_.notify_all();
    if (player_.joinable()) player_.join();
}

std::shared_ptr<audio::Sink> RunAudio::MakeSink(int sampleRate) {
    std::shared_ptr<audio::Sink> sink;
    if (wav_) {
        sink = std::make_shared<SteppedSink>(sampleRate, wav_);
    } else if (auto opened = audio::OpenDevice(device_, sampleRate)) {
        sink = std::move(*opened);
    }
    if (!sink) return nullptr;
    std::lock_guard lock(mutex_);
    sinks_.push_back(sink);
    changed_.notify_all();
    return sink;
}

std::vector<std::shared_ptr<audio::Sink>> RunAudio::Sinks() const {
    std::lock_guard lock(mutex_);
    return sinks_;
}

double RunAudio::PlayedSeconds() const {
    audio::SampleCount played = 0;
    int rate = 0;
    for (const auto& sink : Sinks()) {
        played += sink->Played();
        rate = sink->SampleRate();
    }
    return rate > 0 ? double(played) / rate : 0.0;
}

void RunAudio::EventHeard() {
    {
        std::lock_guard lock(mutex_);
        ++eventsHeard_;
    }
    changed_.notify_all();
}

void RunAudio::WaitForEvents(std::unique_lock<std::mutex>& lock, std::uint64_t heardBefore) {
    if (!changed_.wait_for(lock, kFirstEventWait,
                           [&] { return quit_ || eventsHeard_ != heardBefore; }))
        return;
    for (std::uint64_t heard = eventsHeard_; !quit_; heard = eventsHeard_) {
        if (!changed_.wait_for(lock, kQuietWait, [&] { return quit_ || eventsHeard_ != heard; }))
            return;
    }
}

void RunAudio::PlayWav() {
    // What the player knows of each sink.
    struct Progress {
        audio::SampleCount lastEnd = 0;
        win::TimePoint grewAt{};
        bool drained = true;             // everything queued had been played
        std::uint64_t heardAtDrain = 0;  // events heard by then
    };
    std::map<const audio::Sink*, Progress> progress;
    for (;;) {
        bool played = false;
        for (const auto& any : Sinks()) {
            auto& sink = static_cast<SteppedSink&>(*any);
            const audio::SampleCount now = sink.Played();
            const audio::SampleCount end = sink.End();
            Progress& p = progress[&sink];
            if (end != p.lastEnd) {
                p.lastEnd = end;
                p.grewAt = win::Now();
            }
            std::unique_lock lock(mutex_);
            if (quit_) return;
            if (now == end) {
                if (!p.drained) p.heardAtDrain = eventsHeard_;
                p.drained = true;
                continue;
            }
            // Audio after a silence: the notifications at its very start fired as they were
            // placed, where the player cannot see them; their events are waited for first.
            if (p.drained) {
                WaitForEvents(lock, p.heardAtDrain);
                p.drained = false;
            }
            lock.unlock();
            // The synthesiser places a word's notification when it reports the word, which may be
            // a little after the word's audio was queued: the last part of the queue is played
            // only once the synthesiser has stopped adding to it.
            const audio::SampleCount lookahead = sink.SampleRate() * kLookahead / 1s;
            const bool settled = win::Now() - p.grewAt >= kSettled;
            const audio::SampleCount limit = settled ? end : end - std::min(end, lookahead);
            if (limit <= now) continue;
            const audio::SampleCount next = sink.NextNotificationAt();
            // A notification at the very end of the queue is not waited for: nothing plays past
            // it before more audio comes.
            const bool notificationAhead = next > now && next < end;
            audio::SampleCount target = std::min(limit, now + sink.SampleRate() * kStep / 1s);
            if (notificationAhead) target = std::min(target, next);

            lock.lock();
            const std::uint64_t heardBefore = eventsHeard_;
            lock.unlock();
            // A paused sink plays nothing, and is not waited for here.
            if (sink.Advance(target - now) > 0) played = true;
            lock.lock();
            if (notificationAhead && sink.Played() == next) WaitForEvents(lock, heardBefore);
        }
        std::unique_lock lock(mutex_);
        if (quit_) return;
        // Nothing to play yet: the synthesiser is still working.
        if (!played) changed_.wait_for(lock, 1ms);
    }
}

}  // namespace vl::run
