// libs: vl_html gumbo
// Pages whose markup makes the HTML parser build deeper and deeper, or make more and more
// elements, than the tags they hold: formatting elements it re-opens after every paragraph
// (unclosed B, FONT with attributes of its own each time), a link around a block opened again and
// again, NOBR repeated, a B closed inside the block it holds, table rows outside a table. Each is
// parsed into the page model and its words walked, at 1 to 8 MB, beside a flat page of the same
// size with the same tags, each closed where it opens. Both must grow linearly: the counter
// vs_flat is the page's processor time over the flat page's (each the best of three runs), at
// most 3; elements counts what the page model holds; peak_MB is the most the process held above its
// start while the page was built and walked (the memory earlier pages left given back first), and
// mem_vs_flat that over the flat page's. Pages of elements with many attributes, one element
// with a page's worth of them (in a tag closed, and in one the page ends inside), and tag soup
// around templates (beside the same soup without them) are set beside flat pages too. Measured
// on 8 busy cores, 1 to 8 MB: the tag the page ends inside 0.13 of its flat page, as the closed
// tag (49 s for 937 KB before); the soup around templates 0.97 to 1.04 of the soup without them
// (10.8 s for 516 KB before).
//
// A NOSCRIPT left open between an element and its end tag (`<x-a><noscript></x-a>`; a B's, an A's
// through the adoption agency) is timed side by side with the same tags closed at 64 KB, 256 KB
// and 1 MB (side_by_side.h): the ratio, at most a few times. The page's parser_depth is how deep
// the parser nests the markup the limit gives it (tests/nesting_invariants.h). Before the model
// counted NOSCRIPT among the elements that stop an end tag, 1 MB took 24.7 s (0.14 s at 64 KB)
// and the parser nested 6,244 deep at 64 KB.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/side_by_side.h"
#include "platform/html/document.h"
#include "platform/html/element_kinds.h"
#include "platform/html/page_arrays.h"
#include "platform/html/tests/nesting_invariants.h"
#include "platform/html/tests/tag_soup.h"
#include "platform/html/text_range.h"
#include "platform/html/tree.h"

namespace {

using vl::html::Document;

// The calling thread's processor time in seconds: the machine's other work does not count.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct Pattern {
    const char* name;
    const char* unit;  // "%" stands for a number that changes from one unit to the next
    const char* flat;  // the same tags, each closed where it opens
};

constexpr Pattern kPatterns[] = {
    {"unclosed_b_reopened", "<b>w <p>", "<p><b>w </b>"},
    {"font_of_its_own_reopened", "<font color=\"#%\">w <p>", "<p><font color=\"#%\">w </font>"},
    {"link_around_a_block", "<a href=\"#%\"><div>w ", "<div><a href=\"#%\">w </a></div>"},
    {"nobr_repeated", "<nobr>w ", "<nobr>w </nobr>"},
    {"b_closed_in_its_block", "<b><div>w </b>", "<div><b>w </b></div>"},
    {"rows_outside_a_table", "<blockquote><tr><div>w ", "<blockquote><div>w </div></blockquote>"},
    {"formatting_tags_then_p", "<b><i><u><s><em><tt><big><small><strong><p>w ",
     "<p><b><i><u><s><em><tt><big><small><strong>w "
     "</strong></small></big></tt></em></s></u></i></b>"},
    {"deep_divs", "<div>w ", "<div>w </div>"},
    {"list_items_unclosed", "<ul><li>w ", "<ul><li>w </li></ul>"},
    {"unclosed_font", "<font>w ", "<font>w </font>"},
};

std::string Repeated(const char* unit, std::size_t bytes) {
    std::string html = "<html><body>";
    for (std::size_t n = 0; html.size() < bytes; ++n) {
        for (const char* c = unit; *c; ++c) {
            if (*c == '%')
                html += std::to_string(n % 100000);
            else
                html += *c;
        }
    }
    return html + "</body></html>";
}

// Parses the page and walks its words; the number of elements.
long ParseAndWalk(const std::string& html) {
    const auto doc = Document::Parse(html);
    const auto body = doc->body();
    const auto kind = body ? body->asBody() : nullptr;
    const auto all = kind ? kind->createTextRange() : nullptr;
    if (all) {
        auto cursor = all->duplicate();
        cursor->collapse(true);
        while (cursor->moveEnd(u"word", 1) == 1)
            cursor->collapse(false);
    }
    return long(doc->tree()->elements().size());
}

double StatusMegabytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::atof(line.c_str() + std::strlen(field)) / 1024.0;
    return 0.0;
}

// The most the process held above its start while the page was built and walked, in MB, with
// what earlier pages left given back first; the elements the page holds in `elements`, if asked.
double PeakMegabytesOf(const std::string& html, long* elements = nullptr) {
    malloc_trim(0);
    vl::html::detail::ReleaseFreedPageMemory();
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
    const double before = StatusMegabytes("VmRSS:");
    const long built = ParseAndWalk(html);
    if (elements) *elements = built;
    return StatusMegabytes("VmHWM:") - before;
}

double SecondsOf(const std::string& html) {
    const double start = ThreadSeconds();
    benchmark::DoNotOptimize(ParseAndWalk(html));
    return ThreadSeconds() - start;
}

// A page's time, the best of three after one to warm up: the pattern's and the flat page's are
// taken alike, so that a run slowed by the machine's other work weighs on neither.
double BestSeconds(const std::string& html) {
    benchmark::DoNotOptimize(ParseAndWalk(html));
    double best = SecondsOf(html);
    for (int i = 0; i < 2; ++i)
        best = std::min(best, SecondsOf(html));
    return best;
}

// The flat page's time, measured once for its name and size.
double FlatSeconds(const std::string& name, const std::string& flat) {
    static std::map<std::pair<std::string, std::size_t>, double> measured;
    auto [it, added] = measured.try_emplace({name, flat.size()}, 0.0);
    if (added) it->second = BestSeconds(flat);
    return it->second;
}

// Times the page and measures its memory, each beside `flat`, a page of its size without its
// shape (named `flatName`).
void MeasureBeside(benchmark::State& state, const std::string& html, const std::string& flatName,
                   const std::string& flat) {
    const double flatSeconds = FlatSeconds(flatName, flat);
    double seconds = 0;
    for (auto _ : state)
        seconds = BestSeconds(html);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(html.size()));
    state.SetComplexityN(std::int64_t(html.size()));
    state.counters["vs_flat"] = seconds / flatSeconds;
    long elements = 0;
    const double peak = PeakMegabytesOf(html, &elements);
    state.counters["elements"] = double(elements);
    state.counters["peak_MB"] = peak;
    state.counters["mem_vs_flat"] = peak / PeakMegabytesOf(flat);
}

// Beside the flat page of its size made of `flatUnit`.
void MeasureBesideFlat(benchmark::State& state, const std::string& html, const char* flatUnit) {
    MeasureBeside(state, html, flatUnit, Repeated(flatUnit, std::size_t(state.range(0)) << 20));
}

void BM_Page(benchmark::State& state, const char* unit, const char* flatUnit) {
    MeasureBesideFlat(state, Repeated(unit, std::size_t(state.range(0)) << 20), flatUnit);
}

// One element holding the page's bytes in attributes (131,072 of them at 1 MB, which took 47 s
// before the parser was given at most 256), beside the flat page of paragraphs of its size.
void BM_one_element_of_many_attributes(benchmark::State& state) {
    std::string html = "<html><body><p>before</p><div";
    for (std::size_t n = 0; html.size() < std::size_t(state.range(0)) << 20; ++n)
        html += " a" + std::to_string(n);
    MeasureBesideFlat(state, html + ">w</div><p>after</p></body></html>", "<p>w% </p>");
}

// The same element's attributes in a tag the page ends inside (it took 49 s for 937 KB): the
// tokenizer reads them all before it drops the tag.
void BM_tag_the_page_ends_inside(benchmark::State& state) {
    std::string html = "<html><body><p>before</p><div";
    for (std::size_t n = 0; html.size() < std::size_t(state.range(0)) << 20; ++n)
        html += " a" + std::to_string(n);
    MeasureBesideFlat(state, html, "<p>w% </p>");
}

// Tag soup with five templates near its start (516 KB took 10.8 s), beside the same soup
// without them.
void BM_tag_soup_around_templates(benchmark::State& state) {
    const std::string soup = vl::html::testing::TagSoup(std::size_t(state.range(0)) << 20, 5);
    MeasureBeside(state, vl::html::testing::kTemplatesNearTheStart + soup, "tag_soup", soup);
}

// A NOSCRIPT left open inside an element and its end tag, beside the same tags closed.
struct LeftOpen {
    const char* name;
    const char* unit;
    const char* closed;
};

constexpr LeftOpen kLeftOpen[] = {
    {"unknown_element", "<x-a><noscript></x-a>w ", "<x-a><noscript></noscript></x-a>w "},
    {"span", "<span><noscript></span>w ", "<span><noscript></noscript></span>w "},
    {"b_through_the_adoption_agency", "<b><noscript></b>w ", "<b><noscript></noscript></b>w "},
};

void BM_noscript_left_open(benchmark::State& state, const LeftOpen& shape) {
    const std::size_t bytes = std::size_t(state.range(0)) << 10;
    const std::string html = Repeated(shape.unit, bytes);
    const std::string closed = Repeated(shape.closed, bytes);
    vl::bench::SideBySide timing;
    for (auto _ : state)
        timing.Round([&] { benchmark::DoNotOptimize(Document::Parse(html)); },
                     [&] { benchmark::DoNotOptimize(Document::Parse(closed)); });
    timing.Report(state, vl::bench::Unit::Milliseconds);
    state.counters["parser_depth"] =
        double(vl::html::testing::ParserNestingOf(html, vl::html::detail::kMaxNesting).depth);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::vector<benchmark::internal::Benchmark*> registered;
    for (const Pattern& pattern : kPatterns) {
        const std::string name = std::string("BM_") + pattern.name;
        registered.push_back(
            benchmark::RegisterBenchmark(name.c_str(), BM_Page, pattern.unit, pattern.flat));
        registered.push_back(benchmark::RegisterBenchmark((name + "_flat").c_str(), BM_Page,
                                                          pattern.flat, pattern.flat));
    }
    // Elements at the bound on attributes, each name new: the most the parser compares per byte.
    static const std::string kAtTheBound = [] {
        std::string unit = "<i";
        for (int n = 0; n < 256; ++n)
            unit += " b" + std::to_string(n);
        return unit + ">w </i>";
    }();
    registered.push_back(benchmark::RegisterBenchmark("BM_elements_at_the_attribute_bound", BM_Page,
                                                      kAtTheBound.c_str(), "<i b%>w </i>"));
    registered.push_back(benchmark::RegisterBenchmark("BM_one_element_of_many_attributes",
                                                      BM_one_element_of_many_attributes));
    registered.push_back(
        benchmark::RegisterBenchmark("BM_tag_the_page_ends_inside", BM_tag_the_page_ends_inside));
    registered.push_back(
        benchmark::RegisterBenchmark("BM_tag_soup_around_templates", BM_tag_soup_around_templates));
    // 1, 2, 4 and 8 MB; a page of 8 MB takes seconds, so each size runs once.
    for (auto* b : registered)
        b->RangeMultiplier(2)
            ->Range(1, 8)
            ->Iterations(1)
            ->Complexity(benchmark::oN)
            ->Unit(benchmark::kMillisecond);
    // 64 KB, 256 KB and 1 MB, side by side with the same tags closed.
    for (const LeftOpen& shape : kLeftOpen)
        benchmark::RegisterBenchmark(
            (std::string("BM_noscript_left_open/") + shape.name).c_str(),
            [&shape](benchmark::State& state) { BM_noscript_left_open(state, shape); })
            ->Arg(64)
            ->Arg(256)
            ->Arg(1024)
            ->Iterations(3)
            ->ComputeStatistics("min", vl::bench::Min)
            ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
