// libs: VLspeak4_core
// One tick of the main program's CTRL-key timer (every 10 ms, the platform's minimum, while the
// program runs) on a desktop of 200 top-level windows, none of them the translator's, so the title
// walk goes through them all; CTRL is up. The toolbar is left out: its hover button call is the
// toolbar's own work.
//
// The components are the build's own, found beside this program in the build tree and registered
// into a machine of its own.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/mainform/frmMainAct.h"
#include "app/shell/Program.h"
#include "bench/main_form.h"
#include "bench/timing.h"
#include "platform/com/apartment.h"
#include "platform/com/creation.h"
#include "platform/win/machine.h"
#include "platform/win/window.h"

namespace {

using namespace vl;

constexpr int kWindows = 200;

std::shared_ptr<app::frmMainAct>& Form() {
    static std::shared_ptr<app::frmMainAct> form;
    return form;
}

void BM_CtrlKeyTickOver200Windows(benchmark::State& state) {
    auto& form = *Form();
    std::vector<double> tickNs;
    for (auto _ : state) {
        const auto start = bench::MonotonicNs();
        form.timerCtrlKey_Timer();
        tickNs.push_back(double(bench::MonotonicNs() - start));
    }
    state.counters["median_us"] = bench::Median(tickNs) / 1000;
    state.counters["p99_us"] = bench::Percentile(tickNs, 0.99) / 1000;
}
BENCHMARK(BM_CtrlKeyTickOver200Windows)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    win::ScopedMachineRoot machine;
    com::ScopedApartment apartment;
    if (!bench::RegisterMainFormComponents()) return 1;
    app::Program program;
    Form() = bench::LoadOptionsDialog(program);
    program.state.frmMainAct.TranslatorWindowTitle = u"Translation";
    Form()->chkUseCtl->Value(forms::CheckBox::kChecked);

    win::RegisterClass({.name = u"BenchTopLevel"});
    std::vector<win::ScopedWindow> windows;
    for (int i = 0; i < kWindows; ++i)
        windows.emplace_back(
            win::CreateWindow({.className = u"BenchTopLevel",
                               .title = u"Document " + std::u16string(1, char16_t(u'A' + i % 26)),
                               .style = win::WS_VISIBLE,
                               .rect = {0, 0, 100, 100}}));

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    windows.clear();
    Form()->Unload();
    Form().reset();
    return 0;
}
