// libs: ReaderWin_core
// The text reader window keeping up with speech: the time from a word event (WordNo) until the
// window shows the new word, painted, per word of a 200-word text, in the ticker bar and in the
// single-word window. Fast speech brings a word every 100 ms or so; the median and the 99th
// percentile per word are reported.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "aids/ReaderWin/modReader.h"
#include "bench/timing.h"
#include "platform/forms/form.h"
#include "platform/win/machine.h"

namespace {

using vl::bench::MonotonicNs;
using vl::bench::Percentile;
namespace rw = vl::readerwin;

void MarkEveryWord(benchmark::State& state, bool single) {
    vl::win::ScopedMachineRoot machine;
    vl::forms::SetEndAction([] {});
    std::vector<std::u16string> words;
    for (int i = 0; i < 200; ++i)
        words.push_back(i % 7 == 3 ? u"comprehension" : i % 3 == 0 ? u"the" : u"reading");
    rw::ReaderModule& m = rw::Module();
    m.settings.font = {.Name = u"Arial", .Size = 14};
    m.settings.single = single;
    m.settings.textColour = 0;
    m.settings.backgroundColour = 0xA0FFFF;
    m.text.SetWords(words);
    rw::ShowMode();
    vl::forms::DoEvents();

    std::vector<double> perWordUs;
    long n = 0;
    for (auto _ : state) {
        const auto start = MonotonicNs();
        rw::MarkWord(n);
        vl::forms::DoEvents();  // the paint it asked for
        perWordUs.push_back(double(MonotonicNs() - start) / 1000.0);
        n = (n + 1) % static_cast<long>(words.size());
    }
    state.counters["median_us"] = Percentile(perWordUs, 0.5);
    state.counters["p99_us"] = Percentile(perWordUs, 0.99);
    rw::CloseWindows();
    vl::forms::End();
    vl::forms::SetEndAction(nullptr);
}

void BM_TickerBarWord(benchmark::State& state) {
    MarkEveryWord(state, false);
}
void BM_SingleWordWindowWord(benchmark::State& state) {
    MarkEveryWord(state, true);
}
BENCHMARK(BM_TickerBarWord)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SingleWordWindowWord)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
