// libs: vl_audio
// The start of a sound on the sound card's device while the card is away (not plugged in, pulled
// out or held by another program): a sound that starts so looks for the card again, opening it
// without waiting, before it plays. Time from a write to its first sample played, on that device
// against the null device, which plays the same way with no card to look for (goal: less than a
// millisecond later, far below what a listener notices; counters ours_us, baseline_us and their
// ratio, as the median, lowest and highest of five repetitions).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "bench/side_by_side.h"
#include "platform/audio/devices.h"
#include "platform/audio/null_sink.h"

namespace {

using namespace vl::bench;
using vl::audio::Sink;

constexpr int kRate = 22050;  // the speech's

// A card that is not plugged in: ALSA's default output is a hardware card that is not there.
void NoCardPluggedIn() {
    const auto configuration = std::filesystem::temp_directory_path() / "vl-bench-no-card.conf";
    std::ofstream(configuration) << "pcm.default { type hw card 31 }\n";
    setenv("ALSA_CONFIG_PATH", configuration.c_str(), 1);
    unsetenv("VOCALINE_AUDIO_DEVICE");  // the default device: the sound card
}

// From a write after a silence to its first sample played. The sound then plays out and a silence
// follows (the device's thread done with the sound), so that the next write starts a sound again.
std::chrono::nanoseconds FirstSamplePlayed(Sink& sink) {
    std::promise<std::chrono::steady_clock::time_point> played;
    const vl::audio::SampleCount start = sink.End();
    sink.NotifyAt(start + 1, [&] { played.set_value(std::chrono::steady_clock::now()); });
    const std::vector<std::int16_t> sound(64);
    const auto written = std::chrono::steady_clock::now();
    sink.Write(sound);
    const auto at = played.get_future().get();
    sink.WaitPlayed(sink.End(), std::nullopt);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return std::chrono::duration_cast<std::chrono::nanoseconds>(at - written);
}

void BM_SoundStartWithTheCardAway(benchmark::State& state) {
    NoCardPluggedIn();
    auto opened = vl::audio::OpenDevice("", kRate);
    if (!opened || (*opened)->DeviceName() != "alsa") {
        state.SkipWithError("the default device is not the sound card's");
        return;
    }
    Sink& card = **opened;
    vl::audio::NullSink null(kRate);
    SideBySide timing;
    for (auto _ : state)
        timing.Round([&] { return FirstSamplePlayed(card); },
                     [&] { return FirstSamplePlayed(null); });
    timing.Report(state, Unit::Microseconds);
}
BENCHMARK(BM_SoundStartWithTheCardAway)
    ->Apply(FiveRepetitions)
    ->Iterations(40)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
