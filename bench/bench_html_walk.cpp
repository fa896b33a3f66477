// libs: vl_html gumbo
// Builds a page's text stream and walks every word of it, as the highlight control does while
// reading a page: parse time, walk time and peak memory, over a generated page of growing size
// (the cost must grow linearly) or over a page file given as the first argument or in
// VOCALINE_HTML_PAGE. Before timing, it checks that walking every word and every sentence,
// forward and backward, covers the page's innerText exactly once, and reports where it does not.
//
// It also lays the page out (1024 pixels wide) and checks that every word's rectangles lie inside
// its element's and that a caret put at the centre of each word's first rectangle lands in that
// word; the layout benchmark gives the time to lay out a megabyte. With generated pages it
// compares a page nested 100,000 elements deep with the same markup not nested: both must parse
// and walk at the same megabytes per second.
//
// Side by side with gumbo parsing the same bytes alone (bench/side_by_side.h), it gives the ratio
// of a page built and walked (every word, then every sentence) to the parse beneath it, from
// 256 KB to 16 MB (the cost per byte must stay flat). The same ratio is taken over the HTML
// pages this machine has under /usr/share/doc, when it has any.
//
// Memory, in bytes per page byte, of a generated page of 1 MB and of 16 MB:
//   page_bytes_per_byte   what a built page holds: the memory in use once the page is parsed
//                         and walked (every word, then every sentence) with the page still alive,
//                         above what was in use before (gumbo's tree is gone by then);
//   build_walk_peak_bytes_per_byte  the most held at any moment of that build and walk;
//   ours_bytes_per_byte   the most held while the page is parsed (gumbo's tree included);
//   gumbo_bytes_per_byte  the most held while gumbo alone parses the same bytes.
// BM_PageMemoryKept gives what a dropped page of 16 MB leaves, before and after the idle period.
// Memory is the process's resident set (the heap and the page's own mappings), with the
// allocator's free memory given back before each reading.
#include <benchmark/benchmark.h>
#include <gumbo.h>
#include <malloc.h>
#include <sys/resource.h>
#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "bench/generated_page.h"
#include "bench/page_walk.h"
#include "bench/side_by_side.h"
#include "platform/base/text.h"
#include "platform/html/document.h"
#include "platform/html/element_kinds.h"
#include "platform/html/page_arrays.h"
#include "platform/html/rect.h"
#include "platform/html/text_range.h"
#include "platform/win/clock.h"

namespace {

using vl::bench::BodyRange;
using vl::bench::BuildAndWalkWordsAndSentences;
using vl::html::Document;
using vl::html::TextRange;

// Every unit's text walking forward, and walking backward (put back in document order).
std::u16string WalkForward(const TextRange& all, const char16_t* unit, long* count) {
    std::u16string out;
    auto r = all.duplicate();
    r->collapse(true);
    *count = 0;
    while (r->moveEnd(unit, 1) == 1) {
        out += *r->text();
        r->collapse(false);
        ++*count;
    }
    return out;
}

std::u16string WalkBackward(const TextRange& all, const char16_t* unit) {
    std::vector<std::u16string> parts;
    auto r = all.duplicate();
    r->collapse(false);
    while (r->moveStart(unit, -1) == -1) {
        parts.push_back(*r->text());
        r->collapse(true);
    }
    std::u16string out;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it)
        out += *it;
    return out;
}

std::string Context(const std::u16string& s, std::size_t at) {
    const auto from = at < 30 ? 0 : at - 30;
    std::string out;
    for (char c : vl::text::ToUtf8(s.substr(from, 60)))
        out += c == '\r' ? "\\r" : c == '\n' ? "\\n" : std::string(1, c);
    return out;
}

bool Covers(const std::u16string& expected, const std::u16string& walked, const char* what) {
    if (walked == expected) return true;
    std::size_t at = 0;
    while (at < expected.size() && at < walked.size() && expected[at] == walked[at])
        ++at;
    std::fprintf(
        stderr,
        "bench_html_walk: the %s walk does not cover innerText exactly once: they differ "
        "at character %zu of %zu (walk %zu)\n  innerText: ...%s...\n  walk:      ...%s...\n",
        what, at, expected.size(), walked.size(), Context(expected, at).c_str(),
        Context(walked, at).c_str());
    return false;
}

// The coverage check; false (with a report) when a walk misses or repeats text.
bool CheckCoverage(const std::string& html, const std::string& name) {
    auto doc = Document::Parse(html);
    auto all = BodyRange(*doc);
    if (!all) {
        std::fprintf(stderr, "bench_html_walk: %s has no body to walk\n", name.c_str());
        return true;
    }
    const auto inner = *doc->body()->innerText();
    long words = 0, sentences = 0;
    bool ok = Covers(inner, WalkForward(*all, u"word", &words), "forward word");
    ok = Covers(inner, WalkBackward(*all, u"word"), "backward word") && ok;
    ok = Covers(inner, WalkForward(*all, u"sentence", &sentences), "forward sentence") && ok;
    ok = Covers(inner, WalkBackward(*all, u"sentence"), "backward sentence") && ok;
    std::fprintf(stderr,
                 "bench_html_walk: %s: %zu bytes, %zu characters, %ld words, %ld sentences: %s\n",
                 name.c_str(), html.size(), inner.size(), words, sentences,
                 ok ? "every walk covers innerText once" : "COVERAGE FAILED");
    return ok;
}

// The same words and DIVs, nested `deep` levels or side by side.
std::string DivPage(std::size_t count, bool nested) {
    std::string html = "<html><body>";
    for (std::size_t i = 0; i < count; ++i)
        html += "<div>w" + std::to_string(i % 1000) + (nested ? " " : " </div>");
    if (nested) {
        for (std::size_t i = 0; i < count; ++i)
            html += "</div>";
    }
    return html + "</body></html>";
}

struct Box {
    long left, top, right, bottom;
};

Box BoxOf(const vl::html::Rect& r) {
    return {*r.left(), *r.top(), *r.right(), *r.bottom()};
}

std::string Where(const TextRange& word) {
    return "\"" + vl::text::ToUtf8(*word.text()) + "\" at " + std::to_string(word.span().start);
}

// The layout check; false (with a report of the first few faults) when a word's rectangle
// leaves its element's or a caret at its centre lands elsewhere.
bool CheckLayout(const std::string& html, const std::string& name) {
    auto doc = Document::Parse(html);
    auto all = BodyRange(*doc);
    if (!all) return true;
    doc->resizeView(1024, 768);
    const long height = *doc->body()->getBoundingClientRect()->bottom();
    doc->resizeView(1024, height);  // the whole page in view; the width, so the layout, kept
    long words = 0, faults = 0;
    const auto report = [&](const std::string& what) {
        if (++faults <= 5)
            std::fprintf(stderr, "bench_html_walk: %s: %s\n", name.c_str(), what.c_str());
    };
    auto word = all->duplicate();
    word->collapse(true);
    while (word->moveEnd(u"word", 1) == 1) {
        auto rects = word->getClientRects();
        const Box element = BoxOf(*word->parentElement()->getBoundingClientRect());
        long count = *rects->length();
        if (count > 1 &&
            BoxOf(*rects->item(count - 1)).left == BoxOf(*rects->item(count - 1)).right)
            --count;  // the caret after a line break
        for (long i = 0; i < count; ++i) {
            const Box r = BoxOf(*rects->item(i));
            if (r.left < element.left || r.right > element.right || r.top < element.top ||
                r.bottom > element.bottom)
                report("a rectangle of " + Where(*word) + " leaves its element's");
        }
        Box first = count > 0 ? BoxOf(*rects->item(0)) : Box{};
        if (first.right > first.left) {
            ++words;
            // A long preformatted line, or a word below the tallest view resizeView makes (a
            // million pixels): scroll it into view.
            const long viewBottom = std::min(height, 1L << 20);
            if (first.right > 1024 || first.bottom > viewBottom) {
                doc->scrollTo(first.right > 1024 ? *doc->scrollLeft() + first.left - 8 : 0,
                              first.bottom > viewBottom ? first.top - 8 : 0);
                first = BoxOf(*word->getClientRects()->item(0));
            }
            auto caret = all->duplicate();
            if (!caret->moveToPoint((first.left + first.right) / 2,
                                    (first.top + first.bottom) / 2) ||
                *caret->compareEndPoints(u"StartToStart", *word) < 0 ||
                *caret->compareEndPoints(u"StartToEnd", *word) >= 0)
                report("a caret at the centre of " + Where(*word) + " lands outside it");
            doc->scrollTo(0, 0);
        }
        word->collapse(false);
    }
    std::fprintf(stderr, "bench_html_walk: %s: laid out, %ld words placed: %s\n", name.c_str(),
                 words,
                 faults ? "LAYOUT CHECK FAILED" : "every word in its element and under its caret");
    return faults == 0;
}

double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void BuildAndWalk(benchmark::State& state, const std::string& html) {
    long words = 0;
    for (auto _ : state) {
        auto doc = Document::Parse(html);
        auto all = BodyRange(*doc);
        words = all ? vl::bench::WalkUnits(*all, u"word") : 0;
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(html.size()));
    state.SetComplexityN(std::int64_t(html.size()));
    state.counters["words"] = double(words);
    state.counters["peak_MB"] = PeakMegabytes();
}

void Walk(benchmark::State& state, const std::string& html) {
    auto doc = Document::Parse(html);
    auto all = BodyRange(*doc);
    long words = 0;
    for (auto _ : state)
        words = all ? vl::bench::WalkUnits(*all, u"word") : 0;
    state.SetComplexityN(std::int64_t(html.size()));
    state.counters["words"] = double(words);
    state.counters["peak_MB"] = PeakMegabytes();
}

// Lays the page out again and again, at two widths in turn so that each pass is a new layout.
void Layout(benchmark::State& state, const std::string& html) {
    auto doc = Document::Parse(html);
    auto body = doc->body();
    long width = 1024;
    for (auto _ : state) {
        width = width == 1024 ? 1023 : 1024;
        doc->resizeView(width, 768);
        benchmark::DoNotOptimize(body->getBoundingClientRect());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(html.size()));
    state.SetComplexityN(std::int64_t(html.size()));
    // Seconds per megabyte laid out (an inverted rate: the reporter prints it as a time).
    state.counters["time_per_MB"] = benchmark::Counter(
        double(html.size()) / double(1 << 20),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// gumbo alone on the same bytes, with the options the page model parses with.
void GumboAlone(const std::string& html) {
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    GumboOutput* output = gumbo_parse_with_options(&options, html.data(), html.size());
    gumbo_destroy_output(&options, output);
}

void BuildAndWalkToGumbo(benchmark::State& state, const std::vector<std::string>& pages) {
    vl::bench::SideBySide timing;
    std::size_t bytes = 0;
    for (const auto& page : pages)
        bytes += page.size();
    long units = 0;
    // A round untimed first: the first build of a page this large takes its memory fresh from
    // the system, which gumbo alone, timed after it, would then find ready.
    for (const auto& page : pages) {
        BuildAndWalkWordsAndSentences(page);
        GumboAlone(page);
    }
    for (auto _ : state) {
        timing.Round(
            [&] {
                units = 0;
                for (const auto& page : pages)
                    units += BuildAndWalkWordsAndSentences(page);
                vl::bench::SettleMalloc();
            },
            [&] {
                for (const auto& page : pages)
                    GumboAlone(page);
                vl::bench::SettleMalloc();
            });
    }
    timing.Report(state, vl::bench::Unit::Milliseconds);
    // Nanoseconds per page byte built and walked: flat from the smallest page to the largest.
    state.counters["ours_ns_per_byte"] = bytes ? timing.OursMedianNs() / double(bytes) : 0;
    state.counters["bytes"] = double(bytes);
    state.counters["words_and_sentences"] = double(units);
}

void BM_BuildAndWalkToGumbo(benchmark::State& state) {
    BuildAndWalkToGumbo(state, {vl::bench::GeneratedPage(std::size_t(state.range(0)))});
}

// The resident set and its high-water mark, in bytes.
double StatusBytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::atof(line.c_str() + std::strlen(field)) * 1024.0;
    return 0.0;
}

// Memory that `build` takes, in bytes above what the process held when it began (the freed
// memory of earlier work given back first): `peak`, the most while it ran, and `held`, what the
// object it answers still holds once the allocator has given back what was freed.
struct Footprint {
    double peak = 0, held = 0;
};

template <typename Build>
Footprint FootprintOf(Build build) {
    malloc_trim(0);
    vl::html::detail::ReleaseFreedPageMemory();
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
    const double before = StatusBytes("VmRSS:");
    Footprint out;
    {
        auto kept = build();
        benchmark::DoNotOptimize(kept);
        out.peak = StatusBytes("VmHWM:") - before;
        malloc_trim(0);
        vl::html::detail::ReleaseFreedPageMemory();
        out.held = StatusBytes("VmRSS:") - before;
    }
    return out;
}

// A page built and walked as a reader walks it, kept alive for the reading of what it holds.
std::shared_ptr<Document> BuiltAndWalked(const std::string& html) {
    auto doc = Document::Parse(html);
    if (auto all = BodyRange(*doc)) {
        benchmark::DoNotOptimize(vl::bench::WalkUnits(*all, u"word"));
        benchmark::DoNotOptimize(vl::bench::WalkUnits(*all, u"sentence"));
    }
    return doc;
}

// The memory of a page per page byte: held once built and walked, the peak of that, and the
// peak of the parse alone, against gumbo's tree of the same bytes.
void BM_PeakMemoryPerPageByte(benchmark::State& state) {
    const std::string html = vl::bench::GeneratedPage(std::size_t(state.range(0)));
    Footprint page, parse, gumbo;
    for (auto _ : state) {
        page = FootprintOf([&] { return BuiltAndWalked(html); });
        parse = FootprintOf([&] { return Document::Parse(html); });
        gumbo = FootprintOf([&] {
            GumboOptions options = kGumboDefaultOptions;
            options.max_errors = 0;
            GumboOutput* output = gumbo_parse_with_options(&options, html.data(), html.size());
            benchmark::DoNotOptimize(output);
            gumbo_destroy_output(&options, output);
            return 0;
        });
    }
    const double bytes = double(html.size());
    state.counters["page_bytes_per_byte"] = page.held / bytes;
    state.counters["build_walk_peak_bytes_per_byte"] = page.peak / bytes;
    state.counters["ours_bytes_per_byte"] = parse.peak / bytes;
    state.counters["gumbo_bytes_per_byte"] = gumbo.peak / bytes;
}

// What a page of 16 MB leaves once built, walked and dropped: kept_MB, the process's memory
// above its start right after (kept for the next page), and idle_MB, the same once no page has
// been built for the idle period (on a virtual clock) and the keeper has given it back.
void BM_PageMemoryKept(benchmark::State& state) {
    const std::string html = vl::bench::GeneratedPage(std::size_t(state.range(0)));
    vl::win::ScopedVirtualClock clock;
    for (auto _ : state) {
        malloc_trim(0);
        vl::html::detail::ReleaseFreedPageMemory();
        const double before = StatusBytes("VmRSS:");
        BuiltAndWalked(html);
        state.counters["kept_MB"] = (StatusBytes("VmRSS:") - before) / (1 << 20);
        clock->Advance(vl::html::detail::kPageMemoryIdle);
        vl::html::detail::GiveBackIdlePageMemory();
        state.counters["idle_MB"] = (StatusBytes("VmRSS:") - before) / (1 << 20);
    }
}

void BM_GeneratedBuildAndWalk(benchmark::State& state) {
    BuildAndWalk(state, vl::bench::GeneratedPage(std::size_t(state.range(0))));
}

void BM_GeneratedWalk(benchmark::State& state) {
    Walk(state, vl::bench::GeneratedPage(std::size_t(state.range(0))));
}

void BM_GeneratedLayout(benchmark::State& state) {
    Layout(state, vl::bench::GeneratedPage(std::size_t(state.range(0))));
}

// 100,000 DIVs nested, against the same markup side by side.
void BM_DeepBuildAndWalk(benchmark::State& state) {
    BuildAndWalk(state, DivPage(100'000, true));
}
void BM_FlatBuildAndWalk(benchmark::State& state) {
    BuildAndWalk(state, DivPage(100'000, false));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::string path = argc > 1 ? argv[1] : "";
    if (path.empty()) {
        if (const char* env = std::getenv("VOCALINE_HTML_PAGE")) path = env;
    }
    bool covered = true;
    if (!path.empty()) {
        static const std::string html = vl::bench::PageFromFile(path, "bench_html_walk");
        covered = CheckCoverage(html, path);
        covered = CheckLayout(html, path) && covered;
        benchmark::RegisterBenchmark("BM_PageLayout", [](benchmark::State& s) {
            Layout(s, html);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_PageBuildAndWalk", [](benchmark::State& s) {
            BuildAndWalk(s, html);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_PageWalk", [](benchmark::State& s) {
            Walk(s, html);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_PageBuildAndWalkToGumbo",
                                     [](benchmark::State& s) { BuildAndWalkToGumbo(s, {html}); })
            ->ComputeStatistics("min", vl::bench::Min)
            ->Unit(benchmark::kMillisecond);
    } else {
        covered = CheckCoverage(vl::bench::GeneratedPage(1 << 20), "generated 1 MB page");
        covered = CheckLayout(vl::bench::GeneratedPage(1 << 20), "generated 1 MB page") && covered;
        covered = CheckCoverage(DivPage(100'000, true), "100,000 deep page") && covered;
        for (auto* b :
             {benchmark::RegisterBenchmark("BM_GeneratedBuildAndWalk", BM_GeneratedBuildAndWalk),
              benchmark::RegisterBenchmark("BM_GeneratedWalk", BM_GeneratedWalk),
              benchmark::RegisterBenchmark("BM_GeneratedLayout", BM_GeneratedLayout)})
            b->RangeMultiplier(2)
                ->Range(128 << 10, 1 << 20)
                ->Complexity(benchmark::oN)
                ->Unit(benchmark::kMillisecond);
        for (auto* b : {benchmark::RegisterBenchmark("BM_DeepBuildAndWalk", BM_DeepBuildAndWalk),
                        benchmark::RegisterBenchmark("BM_FlatBuildAndWalk", BM_FlatBuildAndWalk)})
            b->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_BuildAndWalkToGumbo", BM_BuildAndWalkToGumbo)
            ->RangeMultiplier(4)
            ->Range(256 << 10, 16 << 20)
            ->ComputeStatistics("min", vl::bench::Min)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_PeakMemoryPerPageByte", BM_PeakMemoryPerPageByte)
            ->Arg(1 << 20)
            ->Arg(16 << 20)
            ->Iterations(1)
            ->ComputeStatistics("min", vl::bench::Min)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_PageMemoryKept", BM_PageMemoryKept)
            ->Arg(16 << 20)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
        vl::bench::RegisterOverDocPages("BM_DocPagesBuildAndWalkToGumbo", "bench_html_walk",
                                        BuildAndWalkToGumbo);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return covered ? 0 : 1;
}
