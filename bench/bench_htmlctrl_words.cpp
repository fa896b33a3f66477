// libs: vlhtmlctrl_core
// The HTML highlight control's word list and speech text of a whole page (buildFromRange and
// getLacedText over the body, with the shipped html.ini and hyperlink flags on), over a
// generated page of growing size (the cost must grow linearly) or over a page file given as the
// first argument or in VOCALINE_HTML_PAGE. Before timing, it checks the word list's invariants
// on the page (htmlctrl/tests/word_list_invariants.h), reports what failed, and then exits
// with 1.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/generated_page.h"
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

RangePtr BodyRange(const vl::html::Document& doc) {
    auto body = doc.body();
    auto bodyKind = body ? body->asBody() : nullptr;
    return bodyKind ? bodyKind->createTextRange() : nullptr;
}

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
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return ok ? 0 : 1;
}
