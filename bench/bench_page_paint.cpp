// libs: vl_html vl_gdi vl_win
// A page as a browser window first shows it: built, laid out and its first two screens painted
// (1024 x 768, the second scrolled one screen down), side by side with the page build alone
// (bench/side_by_side.h), for generated pages of 256 KB, 1 MB and 4 MB in English (with images,
// curly quotes and dashes), Hebrew and Arabic (right to left, with numbers, Latin words, brackets
// and vowel marks among the words) and Chinese and Japanese (words run together). Each row prints
// `ratio`, the goal being 2.0 or less: laying out and painting costs no more than building the
// page again. `ours_ns_per_byte` and `build_ns_per_byte` must stay flat from the smallest page to
// the largest (the cost is linear in the page's size).
//
// BM_PageLayoutAndPaint times the layout and the two screens alone (the page built once), and
// BM_PagePaint the two screens alone (the page laid out once), so that a change to either shows
// apart from the build's own spread. BM_OneParagraph lays out a page that is one paragraph of
// mixed direction, 128 KB to 2 MB: it is not linear. Its cost per byte grows by a half to three
// quarters over that range, and it costs 3 to 5 times what the layout before the shaper did:
// about a third of it is the allocator under FriBidi's embedding levels, which takes a block for
// every run of the paragraph and slows as the heap fills.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "bench/generated_page.h"
#include "bench/side_by_side.h"
#include "bench/timing.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"
#include "platform/html/browser/page_painter.h"
#include "platform/html/document.h"
#include "platform/win/machine.h"

namespace {

constexpr long kScreenWidth = 1024, kScreenHeight = 768;

const vl::bench::PageLanguage& LanguageOf(std::int64_t index) {
    switch (index) {
        case 1:
            return vl::bench::Hebrew();
        case 2:
            return vl::bench::Arabic();
        case 3:
            return vl::bench::Cjk();
        default:
            return vl::bench::English();
    }
}

// A row's page (its language and size from the row's arguments), a screen to paint it on, and a
// machine of the run's own, whose registry the zoom is read from.
struct Row {
    explicit Row(const benchmark::State& state)
        : html(vl::bench::GeneratedPage(std::size_t(state.range(1)), LanguageOf(state.range(0)))) {}

    vl::win::ScopedMachineRoot machine;
    const std::string html;
    vl::gdi::DC dc{std::make_shared<vl::gdi::Bitmap>(kScreenWidth, kScreenHeight)};
};

// Lays the page out `width` pixels wide and paints its first two screens.
void LayOutAndPaint(vl::html::Document& doc, vl::gdi::DC& dc, long width = kScreenWidth) {
    doc.resizeView(width, kScreenHeight);
    const vl::win::RECT screen{0, 0, int(width), int(kScreenHeight)};
    doc.scrollTo(0, 0);
    vl::html::detail::PaintPage(dc, *doc.tree(), screen);
    doc.scrollTo(0, kScreenHeight);
    vl::html::detail::PaintPage(dc, *doc.tree(), screen);
}

// Build, layout and two screens, against the build alone.
void BM_PageBuildLayoutPaint(benchmark::State& state) {
    Row row(state);
    const std::string& html = row.html;
    vl::gdi::DC& dc = row.dc;
    vl::bench::SideBySide timing;
    // A round untimed first: the fonts are opened and the first page's memory taken fresh.
    LayOutAndPaint(*vl::html::Document::Parse(html), dc);
    for (auto _ : state) {
        timing.Round(
            [&] {
                auto doc = vl::html::Document::Parse(html);
                LayOutAndPaint(*doc, dc);
                doc.reset();
                vl::bench::SettleMalloc();
            },
            [&] {
                auto doc = vl::html::Document::Parse(html);
                benchmark::DoNotOptimize(doc);
                doc.reset();
                vl::bench::SettleMalloc();
            });
    }
    timing.Report(state, vl::bench::Unit::Milliseconds);
    const double bytes = double(html.size());
    state.counters["ours_ns_per_byte"] = timing.OursMedianNs() / bytes;
    state.counters["build_ns_per_byte"] = timing.BaselineMedianNs() / bytes;
}

// The layout and the two screens of a page built once, at two widths in turn so that each pass
// is a new layout.
void BM_PageLayoutAndPaint(benchmark::State& state) {
    Row row(state);
    auto doc = vl::html::Document::Parse(row.html);
    long width = kScreenWidth;
    const auto start = vl::bench::MonotonicNs();
    for (auto _ : state) {
        width = width == kScreenWidth ? kScreenWidth - 1 : kScreenWidth;
        LayOutAndPaint(*doc, row.dc, width);
    }
    const double ns = double(vl::bench::MonotonicNs() - start);
    state.counters["ns_per_byte"] = ns / double(state.iterations()) / double(row.html.size());
}

// The two screens alone, of a page built and laid out once.
void BM_PagePaint(benchmark::State& state) {
    Row row(state);
    auto doc = vl::html::Document::Parse(row.html);
    LayOutAndPaint(*doc, row.dc);
    for (auto _ : state)
        LayOutAndPaint(*doc, row.dc);
}

// A page of one paragraph of mixed direction (Hebrew words, Latin words and numbers) without a
// break, laid out and its two screens painted: its cost per byte grows with it (see the top).
void BM_OneParagraph(benchmark::State& state) {
    vl::win::ScopedMachineRoot machine;
    const auto& hebrew = vl::bench::Hebrew().words;
    std::string html = "<p>";
    for (std::size_t i = 0; html.size() < std::size_t(state.range(0)); ++i)
        html += std::string(hebrew[i % hebrew.size()]) + (i % 3 == 0 ? " word " : " ");
    html += "</p>";
    vl::gdi::DC dc(std::make_shared<vl::gdi::Bitmap>(kScreenWidth, kScreenHeight));
    auto doc = vl::html::Document::Parse(html);
    long width = kScreenWidth;
    const auto start = vl::bench::MonotonicNs();
    for (auto _ : state) {
        width = width == kScreenWidth ? kScreenWidth - 1 : kScreenWidth;
        LayOutAndPaint(*doc, dc, width);
    }
    const double ns = double(vl::bench::MonotonicNs() - start);
    state.counters["ns_per_byte"] = ns / double(state.iterations()) / double(html.size());
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"language", "bytes"});
    for (int language = 0; language < 4; ++language)
        for (std::int64_t bytes : {256 << 10, 1 << 20, 4 << 20})
            b->Args({language, bytes});
}

BENCHMARK(BM_PageBuildLayoutPaint)
    ->Apply(Sizes)
    ->MinTime(2.0)
    ->ComputeStatistics("min", vl::bench::Min)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageLayoutAndPaint)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneParagraph)
    ->MinTime(2.0)
    ->Arg(128 << 10)
    ->Arg(512 << 10)
    ->Arg(2 << 20)
    ->ArgNames({"bytes"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PagePaint)
    ->Args({0, 1 << 20})
    ->Args({1, 1 << 20})
    ->Args({2, 1 << 20})
    ->Args({3, 1 << 20})
    ->ArgNames({"language", "bytes"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
