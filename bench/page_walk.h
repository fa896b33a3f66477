// The page walk that the page benchmarks share: a page built and walked as a reader walks it,
// every word and then every sentence, one unit per step. It is the path of ours beneath the
// highlight control's word list, and the one timed against gumbo parsing alone.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/generated_page.h"
#include "bench/side_by_side.h"
#include "platform/html/document.h"
#include "platform/html/element_kinds.h"
#include "platform/html/text_range.h"

namespace vl::bench {

// The whole body as a range; null for a page without a body.
inline std::shared_ptr<html::TextRange> BodyRange(const html::Document& doc) {
    auto body = doc.body();
    auto bodyKind = body ? body->asBody() : nullptr;
    return bodyKind ? bodyKind->createTextRange() : nullptr;
}

// Steps a collapsed copy of `all` by `unit` to its end, reading each step's text: the steps.
inline long WalkUnits(const html::TextRange& all, const char16_t* unit) {
    auto cursor = all.duplicate();
    cursor->collapse(true);
    long count = 0;
    while (cursor->moveEnd(unit, 1) == 1) {
        benchmark::DoNotOptimize(cursor->text());
        cursor->collapse(false);
        ++count;
    }
    return count;
}

// The page built and walked by word and by sentence: the words and sentences.
inline long BuildAndWalkWordsAndSentences(const std::string& html) {
    auto doc = html::Document::Parse(html);
    auto all = BodyRange(*doc);
    return all ? WalkUnits(*all, u"word") + WalkUnits(*all, u"sentence") : 0;
}

// Registers `name`, which runs `run` over the HTML pages this machine has under /usr/share/doc
// (their count as the counter "pages"); without any, `program` says so and registers nothing.
inline void RegisterOverDocPages(const char* name, const char* program,
                                 void (*run)(benchmark::State&, const std::vector<std::string>&)) {
    static const std::vector<std::string> pages = DocPages();
    if (pages.empty()) {
        std::fprintf(stderr, "%s: no HTML page under /usr/share/doc\n", program);
        return;
    }
    benchmark::RegisterBenchmark(name,
                                 [run](benchmark::State& s) {
                                     run(s, pages);
                                     s.counters["pages"] = double(pages.size());
                                 })
        ->ComputeStatistics("min", Min)
        ->Unit(benchmark::kMillisecond);
}

}  // namespace vl::bench
