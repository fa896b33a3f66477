// The nesting limit's model of the parser against the parser itself, over tag soup of every tag
// the parser knows: where the model says the page stays within the limit, the parser's own tree
// does too (nesting_invariants.h says why that, and not equal depths, is the invariant).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/html/nesting_limit.h"
#include "platform/html/tests/nesting_invariants.h"
#include "platform/html/tests/soup_of_every_tag.h"

namespace vl::html::testing {
namespace {

std::string Times(std::string_view unit, std::size_t times) {
    std::string out;
    out.reserve(unit.size() * times);
    for (std::size_t n = 0; n < times; ++n)
        out += unit;
    return out;
}

// Each shape where the model once let the parser nest without bound: a context, then a unit
// repeated. Each is checked at a small limit, where a unit's misjudged element shows at once, and
// at the page model's limit over some 64 KB.
struct Shape {
    const char* reason;
    const char* context;
    const char* unit;
};

constexpr Shape kShapes[] = {
    {"an unknown element's end tag stops at a NOSCRIPT left open inside it (NOSCRIPT is "
     "special: the parser does not script)",
     "", "<x-a><noscript></x-a>"},
    {"so does a SPAN's", "", "<span><noscript></span>"},
    {"and a RUBY's", "", "<ruby><noscript></ruby>"},
    {"a formatting element's end tag takes the NOSCRIPT for its furthest block", "",
     "<b><noscript></b>"},
    {"an A's too", "", "<a><noscript></a>"},
    {"a FONT's", "", "<font><noscript></font>"},
    {"a NOBR's", "", "<nobr><noscript></nobr>"},
    {"a list item's start tag looks for an open one no further than a NOSCRIPT", "",
     "<dd><noscript><i>"},
    {"an LI's", "", "</nav><noscript><li>"},
    {"a formatting element closed in a NOSCRIPT of the head's content", "<html><head>",
     "<noscript></address><nobr>"},
    {"MathML's text elements keep MALIGNMARK MathML's, and void elements nest inside it",
     "<math><mi>", "<malignmark><input>"},
    {"and MGLYPH, inside which a cell nests", "<math><mi>", "<mglyph><td>"},
    {"in a frameset the parser ignores a SCRIPT's start tag, so what follows is markup, not the "
     "script's text",
     "", "<frameset><q><script>"},
    {"a TEXTAREA's too", "", "<frameset><textarea><link>"},
    {"a frameset takes the body's place after elements that do not rule it out", "",
     "<span><frameset><plaintext>"},
    {"a BR's end tag does not rule it out", "", "</br></meter><frameset>"},
    {"a MENUITEM holds nothing, so its end tag ends none of what follows it", "<table><caption>",
     "<menuitem><sub></menuitem>"},
    {"MAIN is no element an end tag's search stops at, nor the adoption agency's furthest block",
     "", "<a><font></main><main><article><output>"},
    {"in SVG an end tag ends the element whose start tag's text it matches: not with a blank",
     "<svg>", "<g></g >"},
    {"nor where the start tag's name reads only up to a vertical tab", "<svg>", "<g\vb></g\vb>"},
    {"an element right after \"</>\" no end tag ends", "<svg>", "</><g><g></g>"},
    {"a '<' before a tag left out at the limit stays text, not the start of a tag",
     "<table><tr><td>", "w<x-a><y-b><</x-a>"},
    {"an ISINDEX opens nothing: the parser writes a form in its place and ends it", "<math><mi>",
     "<span></isindex><isindex>"},
};

TEST(NestingSoup, ShapesTheModelMisreadStayWithinTheLimit) {
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.reason);
        const std::string unit = shape.unit;
        EXPECT_EQ(CheckNesting(shape.context + Times(unit, kSoupRepeats), kSoupLimit), "")
            << shape.context << unit;
        const std::string page = shape.context + Times(unit, (64 << 10) / unit.size());
        EXPECT_EQ(CheckNesting(page, detail::kMaxNesting), "") << shape.context << unit;
    }
}

// The soups of `count` units of three tokens in the contexts, drawn with a fixed seed, or all of
// them (count 0); what failed, at most `report` of them.
std::vector<std::string> FailingSoups(const std::vector<std::string_view>& contexts,
                                      std::size_t count, std::size_t threads,
                                      std::size_t report = 10) {
    const std::size_t tokens = SoupTokens().size();
    const std::size_t total = count ? count : contexts.size() * tokens * tokens * tokens;
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::vector<std::string> failures;
    const auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < total;) {
            std::vector<std::size_t> unit(3);
            std::string_view context;
            if (count) {
                SoupRandom random(i + 1);  // each soup its own numbers, whichever thread takes it
                for (std::size_t& token : unit)
                    token = random.Below(tokens);
                context = contexts[random.Below(contexts.size())];
            } else {
                unit = {i % tokens, i / tokens % tokens, i / tokens / tokens % tokens};
                context = contexts[i / tokens / tokens / tokens];
            }
            const std::string failure = CheckNesting(SoupPage(context, unit), kSoupLimit);
            if (failure.empty()) continue;
            const std::lock_guard lock(mutex);
            if (failures.size() < report)
                failures.push_back(std::string(context) + " + (" + SoupUnit(unit) + ")*" +
                                   std::to_string(kSoupRepeats) + ": " + failure);
        }
    };
    std::vector<std::thread> workers;
    for (std::size_t k = 1; k < threads; ++k)
        workers.emplace_back(work);
    work();
    for (auto& worker : workers)
        worker.join();
    return failures;
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}

// Units of three tokens drawn from every tag the parser knows, in every context, the same ones
// every run: the model's misjudgement of any tag it meets there shows as a unit that nests deeper
// with each repetition.
TEST(NestingSoup, AFixedSampleOfSoupsOfEveryTagStaysWithinTheLimit) {
    const std::vector<std::string_view> contexts(std::begin(kSoupContexts),
                                                 std::end(kSoupContexts));
    EXPECT_EQ(Lines(FailingSoups(contexts, 20'000, 1)), "");
}

// Every unit of three tokens, in the contexts VOCALINE_NESTING_SOUP names ("all", or indexes into
// kSoupContexts: "0,3"), over VOCALINE_JOBS threads: some 31 million soups in each context, half
// an hour on three processors. Left out of the suite's runs, which take the sample above.
TEST(NestingSoup, EveryUnitOfThreeTokensStaysWithinTheLimit) {
    const char* chosen = std::getenv("VOCALINE_NESTING_SOUP");
    if (!chosen) GTEST_SKIP() << "set VOCALINE_NESTING_SOUP=all or =0,3 (contexts) to run";
    std::vector<std::string_view> contexts;
    const std::string_view names = chosen;
    if (names == "all") {
        contexts.assign(std::begin(kSoupContexts), std::end(kSoupContexts));
    } else {
        for (std::size_t at = 0; at < names.size();) {
            const std::size_t comma = std::min(names.find(',', at), names.size());
            const std::size_t index = std::stoul(std::string(names.substr(at, comma - at)));
            ASSERT_LT(index, std::size(kSoupContexts));
            contexts.push_back(kSoupContexts[index]);
            at = comma + 1;
        }
    }
    const char* jobs = std::getenv("VOCALINE_JOBS");
    const std::size_t threads = std::max(1, jobs ? std::atoi(jobs) : 1);
    EXPECT_EQ(Lines(FailingSoups(contexts, 0, threads, 50)), "");
}

}  // namespace
}  // namespace vl::html::testing
