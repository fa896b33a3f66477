// libs: vlhtmlctrl_core
// The highlight control's walks into a paragraph without a full stop (a keyword list, a poem set
// as one paragraph): reading on grows the next unit word by word to the paragraph's end
// (qlAdjustClass::adjustRight), and the sentence under the pointer is cut at the paragraph marks
// word by word from the pointer (qlHtmlOpsClass::getCleanSentenceRange), with the shipped
// html.ini, over paragraphs of 2, 8, 32, 64 and 512 KB of Latin words (/hebrew:1: every third
// word Hebrew) followed by a short one. Each step must cost what it adds, not the whole range.
//
//   BM_Step         one word's step at the paragraph's end: ours (the step read with its
//                   neighbour) beside the whole range's markup read, what a step cost before.
//                   Ours must not grow with the paragraph; the ratio falls as it grows.
//   BM_AdjustRight  the whole walk of reading on, and
//   BM_CleanSentence the whole cut at a point in the paragraph's first word: each beside the
//                   page's words walked one by one, each read (bench/page_walk.h), which costs
//                   its length. The ratio must not grow with the paragraph (linear cost).
//   BM_OldWalk      the walk of reading on as it was, word by word reading the whole range's
//                   markup twice a step, beside ours: 2, 8 and 32 KB (its cost is quadratic; at
//                   32 KB one walk takes seconds).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/page_walk.h"
#include "bench/side_by_side.h"
#include "htmlctrl/qlAdjustClass.h"
#include "htmlctrl/qlHtmlOpsClass.h"
#include "htmlctrl/qlPrefsClass.h"
#include "htmlctrl/qlRangeHelperClass.h"
#include "platform/base/text.h"
#include "platform/html/document.h"
#include "platform/html/element_kinds.h"
#include "platform/html/text_range.h"

namespace {

using namespace vl::htmlctrl;

const qlPrefsClass& Rules() {
    static const qlPrefsClass* prefs = [] {
        auto* p = new qlPrefsClass;
        p->load(vl::text::FromUtf8(std::string(VOCALINE_SOURCE_DATA_DIR) + "/html.ini"));
        return p;
    }();
    return *prefs;
}

// A page whose first paragraph holds about `kilobytes` KB of words and no full stop.
std::string LongParagraphPage(long kilobytes, bool hebrew) {
    static const char* const kLatin[] = {"alpha",   "bravo", "charlie", "delta", "echo",
                                         "foxtrot", "golf",  "hotel",   "india", "juliet"};
    static const char* const kHebrew[] = {"\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d",
                                          "\xd7\xa2\xd7\x95\xd7\x9c\xd7\x9d"};
    std::string html = "<html><body><p>";
    const std::size_t start = html.size();
    for (long i = 0; html.size() - start < std::size_t(kilobytes) * 1024; ++i) {
        html += hebrew && i % 3 == 2 ? kHebrew[i % 2] : kLatin[i % 10];
        html += ' ';
    }
    return html + "</p><p>Next paragraph here.</p></body></html>";
}

struct Walked {
    std::shared_ptr<vl::html::Document> doc;
    RangePtr paragraph;  // the first paragraph's text
};

Walked Build(long kilobytes, bool hebrew) {
    Walked w;
    w.doc = vl::html::Document::Parse(LongParagraphPage(kilobytes, hebrew));
    auto body = w.doc->body();
    w.paragraph = body->asBody()->createTextRange();
    w.paragraph->moveToElementText(*body->children()->item(0));
    return w;
}

RangePtr CollapsedAtStart(const RangePtr& range) {
    auto at = range->duplicate();
    at->collapse(true);
    return at;
}

struct Walkers {
    Walkers() {
        ops.setPrefs(&Rules());
        adjust.setPrefs(&Rules());
    }
    qlHtmlOpsClass ops;
    qlAdjustClass adjust;
    qlRangeHelperClass helper;
};

// The walk of reading on as it was: from the range's start, word by word, the whole range's
// markup read at the top of each turn and after its step.
void OldWalk(const Walkers& w, const RangePtr& range) {
    const auto marks = [&](const RangePtr& r) { return w.ops.rangeHasParagraphMarks(r, false); };
    RangePtr lastGood = w.helper.duplicateRange(range);
    w.helper.moveRangeEndByWord(range, 1);
    for (;;) {
        const RangePtr remembered = w.helper.duplicateRange(range);
        if (marks(range)) break;
        lastGood = w.helper.duplicateRange(range);
        w.helper.moveRangeEndByWord(range, 1, true);
        if (marks(range)) {
            w.helper.setRangeEndPoint(range, u"EndToEnd", lastGood);
            break;
        }
        if (w.helper.compareRangeEndPoints(range, remembered, u"EndToEnd") == 0) break;
    }
}

void BM_Step(benchmark::State& state) {
    const Walkers w;
    const Walked page = Build(state.range(0), state.range(1) != 0);
    const RangePtr range = page.paragraph->duplicate();
    range->moveEnd(u"word", -1);
    const RangePtr before = range->duplicate();
    before->moveEnd(u"word", -1);
    vl::bench::SideBySide timing;
    for (auto _ : state)
        timing.Round(
            [&] {
                benchmark::DoNotOptimize(w.ops.stepHasParagraphMarks(
                    range, before, qlHtmlOpsClass::Grows::AtEnd, false));
            },
            [&] { benchmark::DoNotOptimize(w.ops.rangeHasParagraphMarks(range, false)); });
    timing.Report(state, vl::bench::Unit::Microseconds);
}

// `walk` (a function of the walkers and a range collapsed at the paragraph's start) beside
// `baseline` over the page of the row's size.
template <typename Walk, typename Baseline>
void Beside(benchmark::State& state, Walk walk, Baseline baseline) {
    const Walkers w;
    const Walked page = Build(state.range(0), state.range(1) != 0);
    vl::bench::SideBySide timing;
    for (auto _ : state)
        timing.Round([&] { walk(w, CollapsedAtStart(page.paragraph)); },
                     [&] { baseline(w, page); });
    timing.Report(state, vl::bench::Unit::Milliseconds);
}

// The page's words walked one by one, each read: the unit the walks are measured in.
void WalkWords(const Walkers&, const Walked& page) {
    benchmark::DoNotOptimize(vl::bench::WalkUnits(*page.paragraph, u"word"));
}

void BM_AdjustRight(benchmark::State& state) {
    Beside(
        state, [](const Walkers& w, const RangePtr& range) { w.adjust.adjustRight(range); },
        WalkWords);
}

void BM_CleanSentence(benchmark::State& state) {
    Beside(
        state,
        [](const Walkers& w, const RangePtr& range) {
            range->move(u"character", 2);  // inside the first word
            w.ops.getCleanSentence(range);
        },
        WalkWords);
}

void BM_OldWalk(benchmark::State& state) {
    Beside(
        state, [](const Walkers& w, const RangePtr& range) { w.adjust.adjustRight(range); },
        [](const Walkers& w, const Walked& page) { OldWalk(w, CollapsedAtStart(page.paragraph)); });
}

void Sizes(benchmark::internal::Benchmark* b, std::initializer_list<long> kilobytes) {
    b->ArgNames({"kb", "hebrew"});
    for (long hebrew : {0, 1})
        for (long kb : kilobytes)
            b->Args({kb, hebrew});
    b->ComputeStatistics("min", vl::bench::Min)->Unit(benchmark::kMillisecond);
}

void AllSizes(benchmark::internal::Benchmark* b) {
    Sizes(b, {2, 8, 32, 64, 512});
}

BENCHMARK(BM_Step)->Apply(AllSizes);
BENCHMARK(BM_AdjustRight)->Apply(AllSizes);
BENCHMARK(BM_CleanSentence)->Apply(AllSizes);
BENCHMARK(BM_OldWalk)->Apply([](benchmark::internal::Benchmark* b) {
    Sizes(b, {2, 8, 32});
    b->Iterations(1);
});

}  // namespace

BENCHMARK_MAIN();
