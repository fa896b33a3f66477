#include "platform/synth/mark_mapper.h"

#include <gtest/gtest.h>

namespace {

using namespace vl::synth;
using namespace std::string_literals;

std::vector<std::pair<std::int64_t, std::uint64_t>> TagsAndSamples(
    const std::vector<PlacedMark>& p) {
    std::vector<std::pair<std::int64_t, std::uint64_t>> out;
    for (const auto& m : p)
        out.emplace_back(m.mark.tag, m.sample);
    return out;
}

TEST(MarkMapper, EachMarkGoesToTheFirstWordAtOrAfterItOnceAndInTextOrder) {
    // "I paid 1234 dollars": marks before each written word, given out of order, plus an end mark.
    MarkMapper mapper({{7, 2}, {0, 0}, {2, 1}, {12, 3}, {19, -1}});
    std::vector<PlacedMark> all;
    const auto take = [&](std::vector<PlacedMark> placed) {
        all.insert(all.end(), placed.begin(), placed.end());
    };
    take(mapper.AtWord(0, 0));
    take(mapper.AtWord(2, 100));
    take(mapper.AtWord(7, 300));
    // The number is spoken as several words, all reported inside it: nothing more to place.
    take(mapper.AtWord(8, 500));
    take(mapper.AtWord(8, 700));
    take(mapper.AtWord(12, 900));
    take(mapper.AtEnd(1200));
    take(mapper.AtEnd(1300));  // nothing is placed twice
    const std::vector<std::pair<std::int64_t, std::uint64_t>> expected = {
        {0, 0}, {1, 100}, {2, 300}, {3, 900}, {-1, 1200}};
    EXPECT_EQ(TagsAndSamples(all), expected);
    EXPECT_EQ(all[2].index, 0u);  // the caller's index survives the sorting
}

TEST(MarkMapper, WordsWithoutReportsMoveTheirMarksToTheNextReportedAudio) {
    // "well-known co-worker": the synthesiser reports "well-known" once and skips "co-"'s split.
    MarkMapper mapper({{0, 0}, {5, 1}, {11, 2}, {14, 3}});
    EXPECT_EQ(TagsAndSamples(mapper.AtWord(0, 10)),
              (std::vector<std::pair<std::int64_t, std::uint64_t>>{{0, 10}}));
    EXPECT_EQ(TagsAndSamples(mapper.AtWord(11, 400)),
              (std::vector<std::pair<std::int64_t, std::uint64_t>>{{1, 400}, {2, 400}}));
    EXPECT_EQ(TagsAndSamples(mapper.AtEnd(800)),
              (std::vector<std::pair<std::int64_t, std::uint64_t>>{{3, 800}}));
}

TEST(MarkMapper, PlacedSamplesNeverGoBackwards) {
    MarkMapper mapper({{0, 0}, {4, 1}, {8, 2}});
    mapper.AtWord(0, 500);
    EXPECT_EQ(mapper.AtWord(4, 300)[0].sample, 500u);
    EXPECT_EQ(mapper.AtEnd(200)[0].sample, 500u);
}

TEST(SynthText, MapsCodePointPositionsBackToUtf16Offsets) {
    // a, U+1F600 (two UTF-16 units), a lone surrogate, NUL, é
    const std::u16string text = u"a\U0001F600\xD800\0\u00E9"s;
    SynthText synth(text);
    EXPECT_EQ(synth.Utf8(), "a\xF0\x9F\x98\x80\xEF\xBF\xBD \xC3\xA9");
    EXPECT_EQ(synth.OffsetOf(1), 0u);
    EXPECT_EQ(synth.OffsetOf(2), 1u);
    EXPECT_EQ(synth.OffsetOf(3), 3u);
    EXPECT_EQ(synth.OffsetOf(4), 4u);
    EXPECT_EQ(synth.OffsetOf(5), 5u);
    EXPECT_EQ(synth.OffsetOf(6), 6u);
    EXPECT_EQ(synth.OffsetOf(99), 6u);
    EXPECT_EQ(synth.OffsetOf(0), 0u);
}

}  // namespace
