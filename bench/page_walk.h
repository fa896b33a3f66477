// The page walk that the page benchmarks share: a page built and walked as a reader walks it,
// every word and then every sentence, one unit per step. It is the path of ours beneath the
// highlight control's word list, and the one timed against gumbo parsing alone.
#pragma once

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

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

}  // namespace vl::bench
