// libs: vl_synth vl_audio espeak-ng
// The speech service against libespeak-ng called directly: time from a speak request to the first
// audio sample written (goal: under 1.2 times the direct call; counters ours_us for the service,
// baseline_us for the direct call, and their ratio, as the median, lowest and highest of five
// repetitions), and the lag between a mark's audio position and its event on the real-time null
// device (goal: under 10 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "bench/side_by_side.h"
#include "bench/speech_timing.h"
#include "platform/base/text.h"
#include "platform/synth/speech_service.h"

namespace {

using namespace vl::synth;
using namespace vl::bench;

Segment WordMarks(std::string_view utf8) {
    Segment s{vl::text::FromUtf8(utf8), {}, {}};
    std::int64_t word = 0;
    for (std::size_t i = 0; i < s.text.size(); ++i)
        if (s.text[i] != u' ' && (i == 0 || s.text[i - 1] == u' ')) s.marks.push_back({i, word++});
    s.marks.push_back({s.text.size(), -1});
    return s;
}

// Lets the worker finish whatever it was stopped in, so the direct calls find the library idle.
void Settle(Channel& channel) {
    channel.Speak({kVoice, "", {Segment{}}}, {});
    channel.WaitUntilIdle(std::nullopt);
}

std::chrono::nanoseconds ServiceFirstAudio(Channel& channel, FirstWriteSink& sink) {
    sink.Expect();
    const auto start = Clock::now();
    channel.Speak({kVoice, "", {WordMarks(kText)}}, {});
    while (!sink.written)
        std::this_thread::yield();
    const auto firstAudio = std::chrono::duration_cast<std::chrono::nanoseconds>(sink.at - start);
    channel.Stop();
    Settle(channel);
    return firstAudio;
}

// Each side in runs of its own (bench/side_by_side.h): one repetition's figures are the medians
// of its runs, and the figure to quote is the median of the repetitions' ratios, with their
// lowest and highest beside it.
void BM_FirstAudioServiceVersusDirect(benchmark::State& state) {
    auto& service = SpeechService::Instance();
    if (!service.Available()) {
        state.SkipWithError(service.Error().c_str());
        return;
    }
    auto sink = std::make_shared<FirstWriteSink>(service.SampleRate());
    auto channel = service.OpenChannel(sink);
    Settle(*channel);  // loads the voice, as the direct calls below expect it loaded
    SideBySide timing;
    for (auto _ : state)
        timing.Round(
            [&] { return ServiceFirstAudio(*channel, *sink); },
            [] {
                return std::chrono::nanoseconds(std::int64_t(DirectFirstAudioMicros() * 1000.0));
            });
    timing.Report(state, Unit::Microseconds);
}
BENCHMARK(BM_FirstAudioServiceVersusDirect)
    ->Apply(FiveRepetitions)
    ->Iterations(40)
    ->Unit(benchmark::kMicrosecond);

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
