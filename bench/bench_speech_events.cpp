// libs: VLspeak4_core
// The main program's word event, from the speech manager's OnSpeech to the page reader's
// highlightWord, over a 1,000-word unit: the time of each event, reported as median and 99th
// percentile. The page reader is the HTML control's recording double (each call appends one line
// to its record), so the figure bounds what the handler adds on top of the control's own work.
//
// The components are the build's own, found beside this program in the build tree and registered
// into a machine of its own.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "app/mainform/frmMainAct.h"
#include "app/shell/Program.h"
#include "bench/main_form.h"
#include "bench/timing.h"
#include "platform/com/apartment.h"
#include "platform/com/creation.h"
#include "platform/win/machine.h"

namespace {

using namespace vl;

constexpr std::int32_t kWords = 1000;
constexpr std::int32_t kSession = 1;

std::shared_ptr<app::frmMainAct>& Form() {
    static std::shared_ptr<app::frmMainAct> form;
    return form;
}

void BM_WordEventToHighlightWord(benchmark::State& state) {
    auto& form = *Form();
    std::vector<double> eventNs;
    eventNs.reserve(kWords);
    for (auto _ : state) {
        for (std::int32_t word = 0; word < kWords; ++word) {
            const auto start = bench::MonotonicNs();
            form.m_oSpeechMan_OnSpeech(word, kSession);
            eventNs.push_back(double(bench::MonotonicNs() - start));
        }
    }
    state.counters["median_us"] = bench::Median(eventNs) / 1000;
    state.counters["p99_us"] = bench::Percentile(eventNs, 0.99) / 1000;
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kWords);
}
BENCHMARK(BM_WordEventToHighlightWord)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    win::ScopedMachineRoot machine;
    com::ScopedApartment apartment;
    if (!bench::RegisterMainFormComponents()) return 1;
    app::Program program;
    Form() = bench::LoadOptionsDialog(program);
    auto& m = program.state.modMain;
    program.state.frmMainAct.mintSession = kSession;
    m.gblnHighlight = m.gblnVoiceSupportsEvents = true;
    m.glngLastWordIndex = kWords;

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Form()->Unload();
    Form().reset();
    return 0;
}
