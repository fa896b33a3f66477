// libs: VLspeak4_core vl_html
// One tick of the hover reader's page step (VLConds.OnceReadIE) over a generated page of about
// 10,000 words in a browser window of the model desktop, with the build's HTML highlight control:
// a tick while the pointer rests on a unit already read (what nearly every tick does), and the two
// ticks that move onto another unit and start it once it has settled. Medians per tick.
//
// The control is the build's own, found beside this program in the build tree and registered
// into a machine of its own; its rules are the shipped html.ini. The site check of each tick asks
// the URL finder of the program's main form and reads the site list: the form is loaded as the
// tests load it (the doubles of the components it hosts, the settings classes, the first-run
// wizard cancelled), and the setup checks that a tick gets past the check and starts a unit.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

#include "app/mainform/frmMainAct.h"
#include "app/reading/ActiveReader.h"
#include "app/reading/VLConds.h"
#include "app/shell/Program.h"
#include "bench/generated_page.h"
#include "bench/main_form.h"
#include "bench/timing.h"
#include "interfaces/HtmlctrlIE.h"
#include "platform/com/apartment.h"
#include "platform/com/creation.h"
#include "platform/com/invoke.h"
#include "platform/desktop/program.h"
#include "platform/forms/form.h"
#include "platform/html/browser/model_browser.h"
#include "platform/html/document.h"
#include "platform/html/element.h"
#include "platform/win/machine.h"
#include "platform/win/paths.h"
#include "platform/win/window.h"
#include "platform/win/window_input.h"

namespace {

using namespace vl;

// About 10,000 words of the generated markup.
constexpr std::size_t kPageBytes = 112'000;

struct Page {
    app::Program program;
    std::shared_ptr<app::frmMainAct> form;
    app::VLConds access{program};
    desktop::model::Program ie{u"iexplore.exe"};
    html::model::Browser browser{ie, u"Generated", {0, 0, 1000, 800}};
    win::POINT first{}, second{};  // two points on text of different units
};

Page*& Current() {
    static Page* page = nullptr;
    return page;
}

// The program's main form, loaded as the options dialog alone (the first-run wizard cancelled, so
// the load stops after its start-up checks) and made the program's main form.
bool LoadMainForm(Page& page) {
    if (!bench::RegisterMainFormComponents() ||
        !bench::RegisterModules({VLSPEAK4_CONFIG_MODULE, VLSPEAK4_LOCALE_MODULE}))
        return false;
    page.form = bench::LoadOptionsDialog(page.program);
    page.program.SetMainForm(page.form);
    return true;
}

// Two points down the page's left edge whose units differ.
bool FindTwoUnits(Page& page) {
    app::HtmlctrlReader reader(page.program.state.frmMainAct.HtmlctrlIE);
    const win::RECT window = win::GetWindowRect(page.browser.documentWindow());
    std::optional<std::u16string> firstText;
    for (int y = window.top + 10; y < window.bottom - 10; y += 4) {
        const win::POINT at{window.left + 24, y};
        if (!reader.startFromPoint(at.x, at.y)) continue;
        const std::u16string text = reader.getText();
        if (text.empty()) continue;
        if (!firstText) {
            firstText = text;
            page.first = at;
        } else if (text != *firstText) {
            page.second = at;
            return true;
        }
    }
    return false;
}

// True when the tick started the unit under the pointer and handed it over.
bool Tick(Page& page, win::POINT at) {
    return page.access.OnceReadIE(at, 0);
}

void BM_RestingTick(benchmark::State& state) {
    Page& page = *Current();
    Tick(page, page.first);
    Tick(page, page.first);
    std::vector<double> ns;
    for (auto _ : state) {
        const auto start = bench::MonotonicNs();
        Tick(page, page.first);
        ns.push_back(double(bench::MonotonicNs() - start));
    }
    state.counters["median_us"] = bench::Median(ns) / 1000;
}
BENCHMARK(BM_RestingTick)->Unit(benchmark::kMicrosecond);

void BM_NewUnitTicks(benchmark::State& state) {
    Page& page = *Current();
    std::vector<double> ns;
    bool toSecond = true;
    for (auto _ : state) {
        const win::POINT at = toSecond ? page.second : page.first;
        toSecond = !toSecond;
        const auto start = bench::MonotonicNs();
        Tick(page, at);  // onto the unit
        Tick(page, at);  // settled: started and handed over
        ns.push_back(double(bench::MonotonicNs() - start));
    }
    state.counters["median_us"] = bench::Median(ns) / 1000;
}
BENCHMARK(BM_NewUnitTicks)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    win::ScopedMachineRoot machine;
    com::ScopedApartment apartment;
    Page page;
    // The doubles first: the control registered after them replaces the double of it.
    if (!LoadMainForm(page)) return 1;
    if (!bench::RegisterModules({"htmlctrl/vlhtmlctrl.so"})) return 1;
    const auto shown =
        page.browser.navigate(u"http://bench.test/", bench::GeneratedPage(kPageBytes));
    const std::u16string text = shown->body()->innerText().value_or(u"");
    std::size_t words = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        words += text[i] > u' ' && (i == 0 || text[i - 1] <= u' ');
    win::model::ActivateWindow(page.browser.windows().frame);
    com::ComPtr<IDispatch> control;
    if (FAILED(com::CoCreate(kHtmlctrlProgId, control))) return 1;
    // The shipped rules, where the machine's paths reach them.
    std::filesystem::copy_file(std::filesystem::path(VOCALINE_SOURCE_DATA_DIR) / "html.ini",
                               win::ToHostPath(u"C:\\html.ini"));
    com::PutProperty(control.get(), HtmlctrlIE::iniFile, com::Variant(u"C:\\html.ini"));
    com::CallMethod(control.get(), HtmlctrlIE::init);
    auto& m = page.program.state.modMain;
    page.program.state.frmMainAct.HtmlctrlIE = control;
    m.gblnSpeechEnabled = true;
    if (!FindTwoUnits(page)) {
        std::fprintf(stderr, "no two units found on the generated page\n");
        return 1;
    }
    // A tick that fails the site check ends early and reads nothing: the figures would not be
    // those of a tick. The check moves from the first unit onto the second, as the ticks below
    // do (the search for the two left the control on the second).
    Tick(page, page.first);
    Tick(page, page.first);
    const bool started = Tick(page, page.second) | Tick(page, page.second);
    if (!m.gblnValidSite || !started) {
        std::fprintf(stderr, "a tick did not read the page (site check %s, unit %s)\n",
                     m.gblnValidSite ? "passed" : "failed", started ? "started" : "not started");
        return 1;
    }
    std::fprintf(stderr, "page of %zu words\n", words);
    Current() = &page;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Current() = nullptr;
    page.form->Unload();
    return 0;
}
