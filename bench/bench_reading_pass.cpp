// libs: VLspeak4_core
// The hover reader's reading pass over a desktop of 200 windows: the pointer rests on a page of a
// browser at the bottom of the z-order, beneath 199 windows of another program, with highlighting
// off, so each pass finds the window, classifies it, asks for the translator window and reads the
// page's object under the pointer through accessibility. The time of each pass, reported as
// median and 99th percentile.
//
// The components are the build's own, found beside this program in the build tree and registered
// into a machine of its own.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

#include "app/mainform/frmMainAct.h"
#include "app/reading/VLConds.h"
#include "app/shell/Program.h"
#include "bench/main_form.h"
#include "bench/timing.h"
#include "platform/com/apartment.h"
#include "platform/com/creation.h"
#include "platform/desktop/pointer.h"
#include "platform/desktop/program.h"
#include "platform/desktop/program_windows.h"
#include "platform/oleacc/model.h"
#include "platform/win/machine.h"
#include "platform/win/window.h"

namespace {

using namespace vl;

constexpr int kWindows = 200;

std::shared_ptr<app::frmMainAct>& Form() {
    static std::shared_ptr<app::frmMainAct> form;
    return form;
}

void BM_ReadingPassOverTwoHundredWindows(benchmark::State& state) {
    desktop::model::Program browser{u"iexplore.exe"};
    desktop::model::Program others{u"other.exe"};
    const auto ie = desktop::model::BuildInternetExplorer(browser, u"Page", {0, 0, 1900, 1000});
    oleacc::model::RegisterAccessible(ie.document, {.rect = win::GetWindowRect(ie.document),
                                                    .role = LONG(oleacc::ROLE_SYSTEM_DOCUMENT),
                                                    .name = u"Welcome"});
    // The other windows in a grid over the browser's upper part, clear of the pointer.
    for (int i = 1; i < kWindows; ++i) {
        const int x = (i % 20) * 95, y = 50 + (i / 20) * 60;
        others.CreateWindow({.className = u"Notepad",
                             .title = u"notes",
                             .style = win::WS_VISIBLE,
                             .rect = {x, y, x + 90, y + 55}});
    }
    const win::POINT point{950, 900};
    desktop::model::MovePointer(point);

    app::VLConds& access = Form()->access();
    std::vector<double> passNs;
    for (auto _ : state) {
        const auto start = bench::MonotonicNs();
        access.RetrieveWindowText();
        passNs.push_back(double(bench::MonotonicNs() - start));
    }
    state.counters["median_us"] = bench::Median(passNs) / 1000;
    state.counters["p99_us"] = bench::Percentile(passNs, 0.99) / 1000;
    state.SetItemsProcessed(std::int64_t(state.iterations()));
}
BENCHMARK(BM_ReadingPassOverTwoHundredWindows)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    win::ScopedMachineRoot machine;
    com::ScopedApartment apartment;
    if (!bench::RegisterMainFormComponents()) return 1;
    app::Program program;
    Form() = bench::LoadOptionsDialog(program);
    auto& m = program.state.modMain;
    m.gblnSpeechEnabled = true;
    m.gblnHighlight = false;
    Form()->access().Quit();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Form()->Unload();
    Form().reset();
    return 0;
}
