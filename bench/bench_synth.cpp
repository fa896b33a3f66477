// libs: vl_synth vl_audio espeak-ng
// The speech service against libespeak-ng called directly: time from a speak request to the first
// audio sample written (goal: under 1.2 times the direct call), and the lag between a mark's
// audio position and its event on the real-time null device (goal: under 10 ms).
#include <benchmark/benchmark.h>
#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/null_sink.h"
#include "platform/audio/virtual_sink.h"
#include "platform/base/text.h"
#include "platform/synth/speech_service.h"

namespace {

using namespace vl::synth;
using Clock = std::chrono::steady_clock;

constexpr const char* kText = "The quick brown fox jumps over the lazy dog near the river bank.";
constexpr const char* kVoice = "gmw/en-US";

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, static_cast<std::size_t>(p * v.size()))];
}

Segment WordMarks(std::string_view utf8) {
    Segment s{vl::text::FromUtf8(utf8), {}, {}};
    std::int64_t word = 0;
    for (std::size_t i = 0; i < s.text.size(); ++i)
        if (s.text[i] != u' ' && (i == 0 || s.text[i - 1] == u' ')) s.marks.push_back({i, word++});
    s.marks.push_back({s.text.size(), -1});
    return s;
}

// A sink that notes when audio first arrives unpaused: the end of the first-audio time, and on
// the real-time device the moment its audio began to play, the reference for mark lags.
template <class Device>
class NotingFirstAudio : public Device {
  public:
    using Device::Device;
    std::atomic<bool> written{false};
    Clock::time_point at;

  protected:
    void Changed() override {
        if (!written && this->End() > 0 && !this->IsPaused()) {
            at = Clock::now();
            written = true;
        }
        Device::Changed();
    }
};
using FirstWriteSink = NotingFirstAudio<vl::audio::VirtualSink>;
using TimedNullSink = NotingFirstAudio<vl::audio::NullSink>;

// Lets the worker finish whatever it was stopped in, so the direct calls find the library idle.
void Settle(Channel& channel) {
    channel.Speak({kVoice, "", {Segment{}}}, {});
    channel.WaitUntilIdle(std::nullopt);
}

Clock::time_point gDirectFirst;
bool gDirectGot = false;
int DirectCallback(short*, int count, espeak_EVENT*) {
    if (count > 0 && !gDirectGot) {
        gDirectFirst = Clock::now();
        gDirectGot = true;
    }
    return gDirectGot ? 1 : 0;  // enough: stop synthesising
}

double DirectFirstAudioMicros() {
    gDirectGot = false;
    espeak_SetSynthCallback(DirectCallback);
    const auto start = Clock::now();
    espeak_Synth(kText, std::strlen(kText) + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
                 nullptr);
    return std::chrono::duration<double, std::micro>(gDirectFirst - start).count();
}

double ServiceFirstAudioMicros(Channel& channel, FirstWriteSink& sink) {
    sink.written = false;
    const auto start = Clock::now();
    channel.Speak({kVoice, "", {WordMarks(kText)}}, {});
    while (!sink.written)
        std::this_thread::yield();
    const double micros = std::chrono::duration<double, std::micro>(sink.at - start).count();
    channel.Stop();
    Settle(channel);
    return micros;
}

void BM_FirstAudioServiceVersusDirect(benchmark::State& state) {
    auto& service = SpeechService::Instance();
    if (!service.Available()) {
        state.SkipWithError(service.Error().c_str());
        return;
    }
    auto sink = std::make_shared<FirstWriteSink>(service.SampleRate());
    auto channel = service.OpenChannel(sink);
    Settle(*channel);  // loads the voice, as the direct calls below expect it loaded
    std::vector<double> viaService, direct;
    for (auto _ : state) {
        viaService.push_back(ServiceFirstAudioMicros(*channel, *sink));
        direct.push_back(DirectFirstAudioMicros());
    }
    const double s = Median(viaService), d = Median(direct);
    state.counters["service_us"] = s;
    state.counters["direct_us"] = d;
    state.counters["ratio"] = d > 0 ? s / d : 0;
}
BENCHMARK(BM_FirstAudioServiceVersusDirect)->Iterations(200)->Unit(benchmark::kMicrosecond);

void BM_MarkLagOnRealTimeNullDevice(benchmark::State& state) {
    auto& service = SpeechService::Instance();
    if (!service.Available()) {
        state.SkipWithError(service.Error().c_str());
        return;
    }
    const double rate = service.SampleRate();
    std::vector<double> lags;
    for (auto _ : state) {
        auto sink = std::make_shared<TimedNullSink>(service.SampleRate());
        auto channel = service.OpenChannel(sink);
        std::mutex mutex;
        std::vector<std::pair<Clock::time_point, vl::audio::SampleCount>> arrivals;
        // All audio is queued before playing starts, so that the reference is not thrown off by
        // synthesis falling behind on a busy machine: what is measured is the event path alone.
        channel->Pause();
        channel->Speak({kVoice, "", {WordMarks(kText)}}, {[&](const MarkEvent& e) {
                                                              std::lock_guard lock(mutex);
                                                              arrivals.emplace_back(Clock::now(),
                                                                                    e.position);
                                                          },
                                                          {}});
        channel->WaitForAudio(std::nullopt);
        channel->Resume();
        channel->WaitUntilIdle(std::nullopt);
        for (const auto& [when, position] : arrivals) {
            const auto due = sink->at + std::chrono::duration<double>(position / rate);
            lags.push_back(std::chrono::duration<double, std::milli>(when - due).count());
        }
    }
    state.counters["lag_median_ms"] = Median(lags);
    state.counters["lag_p99_ms"] = Percentile(lags, 0.99);
    state.counters["marks"] = static_cast<double>(lags.size());
}
BENCHMARK(BM_MarkLagOnRealTimeNullDevice)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
