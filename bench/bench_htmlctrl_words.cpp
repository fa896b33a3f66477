// libs: vlhtmlctrl_core
// The HTML highlight control's word list and speech text of a whole page (buildFromRange and
// getLacedText over the body, with the shipped html.ini and hyperlink flags on), over a
// generated page of growing size (the cost must grow linearly) or over a page file given as the
// first argument or in VOCALINE_HTML_PAGE. Before timing, it checks the word list's invariants
// on the page (htmlctrl/tests/word_list_invariants.h), reports what failed, and then exits
// with 1.
//
// Side by side with building the same page and walking its words and sentences
// (bench/side_by_side.h, bench/page_walk.h), it gives the ratio of the word list and speech text
// to the page beneath them, at about 10,000 words and at four and sixteen times that (the ratio
// must not grow with the page), built as the program builds it (a fresh object; one object
// across units of mixed sizes) and by one object rebuilding one page; the exponent of the word
// list's growth from 10,000 to 40,000 words and from 40,000 to 160,000 (1: linear); and the ratio
// over the HTML pages this machine has under /usr/share/doc, when it has any.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/generated_page.h"
#include "bench/page_walk.h"
#include "bench/side_by_side.h"
#include "bench/timing.h"
#include "htmlctrl/qlPhoneNumParseClass.h"
#include "htmlctrl/qlPrefsClass.h"
#include "htmlctrl/qlRangerClass.h"
#include "htmlctrl/qlSwitchesClass.h"
#include "htmlctrl/tests/word_list_invariants.h"
#include "platform/base/text.h"
#include "platform/html/document.h"

namespace {

using namespace vl::htmlctrl;

// The shipped rules, loaded once.
const qlPrefsClass& Rules() {
    static const qlPrefsClass* prefs = [] {
        auto* p = new qlPrefsClass;
        p->load(vl::text::FromUtf8(std::string(VOCALINE_SOURCE_DATA_DIR) + "/html.ini"));
        qlBuildOptions().setHyperlinks(true);
        qlPhoneNumParse().loadTemplates(p);
        return p;
    }();
    return *prefs;
}

using vl::bench::BodyRange;

// The page's word list and speech text, as the engine makes them for a unit.
long SpeechText(qlRangerClass& ranger, const RangePtr& unit, std::u16string& laced) {
    ranger.buildFromRange(unit);
    ranger.getLacedText(laced, false);
    return ranger.getRawWordCount();
}

bool CheckInvariants(const std::string& html, const std::string& name) {
    auto doc = vl::html::Document::Parse(html);
    auto unit = BodyRange(*doc);
    if (!unit) {
        std::fprintf(stderr, "bench_htmlctrl_words: %s has no body\n", name.c_str());
        return true;
    }
    qlRangerClass ranger;
    ranger.setPrefs(&Rules());
    std::u16string laced;
    const long words = SpeechText(ranger, unit, laced);
    const auto failure = testing::CheckWordList(ranger, unit, laced, {.samples = 200});
    std::fprintf(stderr, "bench_htmlctrl_words: %s: %zu bytes, %ld word units: %s\n", name.c_str(),
                 html.size(), words,
                 failure.empty() ? "the word list keeps its invariants" : failure.c_str());
    return failure.empty();
}

void WordListAndSpeechText(benchmark::State& state, const std::string& html) {
    auto doc = vl::html::Document::Parse(html);
    auto unit = BodyRange(*doc);
    qlRangerClass ranger;
    ranger.setPrefs(&Rules());
    long words = 0;
    std::u16string laced;
    for (auto _ : state) {
        words = unit ? SpeechText(ranger, unit, laced) : 0;
        benchmark::DoNotOptimize(laced.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(html.size()));
    state.SetComplexityN(std::int64_t(html.size()));
    state.counters["words"] = double(words);
}

void BM_GeneratedPage(benchmark::State& state) {
    WordListAndSpeechText(state, vl::bench::GeneratedPage(std::size_t(state.range(0))));
}

// How the word list is built: as the program builds it (a fresh object, as canFastForward
// makes one for the next unit; the engine's one object across units of mixed sizes), and one
// object rebuilding one page, which keeps the capacity of its lists from build to build.
enum class Building { OneObjectOnePage, FreshObject, OneObjectMixedUnits };

// The word list and speech text of each page's body, against building and walking the pages (as
// bench_html_walk times it against gumbo).
void WordsToBuildAndWalk(benchmark::State& state, const std::vector<std::string>& pages,
                         Building building = Building::OneObjectOnePage) {
    std::vector<std::shared_ptr<vl::html::Document>> docs;
    std::vector<RangePtr> units;
    for (const auto& page : pages) {
        docs.push_back(vl::html::Document::Parse(page));
        if (auto unit = BodyRange(*docs.back())) units.push_back(std::move(unit));
    }
    qlRangerClass ranger;
    ranger.setPrefs(&Rules());
    std::u16string laced;
    long words = 0;
    vl::bench::SideBySide timing;
    for (auto _ : state) {
        timing.Round(
            [&] {
                words = 0;
                for (const auto& unit : units) {
                    if (building == Building::FreshObject) {
                        qlRangerClass fresh;
                        fresh.setPrefs(&Rules());
                        std::u16string freshLaced;
                        words += SpeechText(fresh, unit, freshLaced);
                    } else {
                        words += SpeechText(ranger, unit, laced);
                    }
                }
                vl::bench::SettleMalloc();
            },
            [&] {
                for (const auto& page : pages)
                    vl::bench::BuildAndWalkWordsAndSentences(page);
                vl::bench::SettleMalloc();
            });
    }
    timing.Report(state, vl::bench::Unit::Milliseconds);
    state.counters["words"] = double(words);
}

void DocPagesWordsToBuildAndWalk(benchmark::State& state, const std::vector<std::string>& pages) {
    WordsToBuildAndWalk(state, pages);
}

void BM_WordsToBuildAndWalk(benchmark::State& state) {
    WordsToBuildAndWalk(state, {vl::bench::GeneratedPage(std::size_t(state.range(0)))},
                        Building(state.range(1)));
}

// One object across units of mixed sizes, as the engine's: the page of the row, then one of a
// sixteenth of its size, then one of a quarter, each after a unit of another size.
void BM_MixedUnitsToBuildAndWalk(benchmark::State& state) {
    const auto bytes = std::size_t(state.range(0));
    WordsToBuildAndWalk(state,
                        {vl::bench::GeneratedPage(bytes), vl::bench::GeneratedPage(bytes / 16),
                         vl::bench::GeneratedPage(bytes / 4)},
                        Building::OneObjectMixedUnits);
}

// The exponent of the word list's growth: its time on a page four times larger than the row's,
// in runs of its own beside the row's page; 1 when the cost is linear.
void BM_WordsGrowthExponent(benchmark::State& state) {
    constexpr std::size_t kFactor = 4;
    const auto small = std::size_t(state.range(0));
    const auto building = Building(state.range(1));
    auto smallDoc = vl::html::Document::Parse(vl::bench::GeneratedPage(small));
    auto largeDoc = vl::html::Document::Parse(vl::bench::GeneratedPage(small * kFactor));
    const RangePtr units[] = {BodyRange(*smallDoc), BodyRange(*largeDoc)};
    qlRangerClass ranger;
    ranger.setPrefs(&Rules());
    std::u16string laced;
    const auto build = [&](const RangePtr& unit) {
        if (building != Building::FreshObject) {
            SpeechText(ranger, unit, laced);
        } else {
            qlRangerClass fresh;
            fresh.setPrefs(&Rules());
            std::u16string freshLaced;
            SpeechText(fresh, unit, freshLaced);
        }
        vl::bench::SettleMalloc();
    };
    vl::bench::SideBySide timing;
    for (auto _ : state)
        timing.Round([&] { build(units[1]); }, [&] { build(units[0]); });
    // The larger page is "ours", the row's page the baseline: their times under names that say so.
    if (timing.sides() == vl::bench::Sides::Both)
        state.counters["exponent"] = std::log(timing.Ratio()) / std::log(double(kFactor));
    if (timing.sides() != vl::bench::Sides::BaselineAlone)
        state.counters["large_ms"] = timing.OursMedianNs() / 1e6;
    if (timing.sides() != vl::bench::Sides::OursAlone)
        state.counters["small_ms"] = timing.BaselineMedianNs() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::string path = argc > 1 ? argv[1] : "";
    if (path.empty()) {
        if (const char* env = std::getenv("VOCALINE_HTML_PAGE")) path = env;
    }
    bool ok = true;
    if (!path.empty()) {
        static const std::string html = vl::bench::PageFromFile(path, "bench_htmlctrl_words");
        ok = CheckInvariants(html, path);
        benchmark::RegisterBenchmark("BM_Page", [](benchmark::State& s) {
            WordListAndSpeechText(s, html);
        })->Unit(benchmark::kMillisecond);
    } else {
        ok = CheckInvariants(vl::bench::GeneratedPage(1 << 20), "generated 1 MB page");
        benchmark::RegisterBenchmark("BM_GeneratedPage", BM_GeneratedPage)
            ->RangeMultiplier(2)
            ->Range(128 << 10, 1 << 20)
            ->Complexity(benchmark::oN)
            ->Unit(benchmark::kMillisecond);
        // About 10,000 words, then four and sixteen times as many, built each way. Runs of the
        // largest page take a second: without a longer time its ratio would rest on a run or two.
        const auto building = {std::int64_t(Building::OneObjectOnePage),
                               std::int64_t(Building::FreshObject)};
        benchmark::RegisterBenchmark("BM_WordsToBuildAndWalk", BM_WordsToBuildAndWalk)
            ->ArgNames({"bytes", "fresh"})
            ->ArgsProduct({{80 << 10, 320 << 10, 1280 << 10}, building})
            ->MinTime(3)
            ->ComputeStatistics("min", vl::bench::Min)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_MixedUnitsToBuildAndWalk", BM_MixedUnitsToBuildAndWalk)
            ->Arg(80 << 10)
            ->Arg(320 << 10)
            ->Arg(1280 << 10)
            ->MinTime(3)
            ->ComputeStatistics("min", vl::bench::Min)
            ->Unit(benchmark::kMillisecond);
        // From about 10,000 words to 40,000, and from 40,000 to 160,000.
        benchmark::RegisterBenchmark("BM_WordsGrowthExponent", BM_WordsGrowthExponent)
            ->ArgNames({"bytes", "fresh"})
            ->ArgsProduct({{80 << 10, 320 << 10}, building})
            ->MinTime(3)
            ->ComputeStatistics("min", vl::bench::Min)
            ->Unit(benchmark::kMillisecond);
        vl::bench::RegisterOverDocPages("BM_DocPagesWordsToBuildAndWalk", "bench_htmlctrl_words",
                                        DocPagesWordsToBuildAndWalk);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return ok ? 0 : 1;
}
