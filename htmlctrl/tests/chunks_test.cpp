// Chunked highlighting: chunk SPANs of a unit, clipped to it, and the word-to-chunk table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "htmlctrl/desktop/qlChunkClass.h"
#include "htmlctrl/qlRangeHelperClass.h"
#include "htmlctrl/qlSwitchesClass.h"
#include "htmlctrl/tests/kit.h"
#include "platform/html/faults.h"

namespace vl::htmlctrl::testing {
namespace {

class Chunks : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        LoadIni("[chunk]\nspan chunk\n");
        chunks.setPrefs(&prefs);
        qlSwitches().setDoChunk(true);
    }
    void TearDown() override {
        qlSwitches().setDoChunk(false);
        ControlTest::TearDown();
    }
    std::vector<std::string> ChunkTexts() const {
        std::vector<std::string> out;
        for (long i = 0; i < chunks.chunkCount(); ++i) {
            const RangePtr range = chunks.getChunkRange(i);
            EXPECT_NE(range, nullptr);
            out.push_back(U8(qlRangeHelperClass().getText(range).value_or(u"")));
        }
        return out;
    }
    std::vector<long> WordTable() const {
        std::vector<long> out;
        for (long n = 0; n < chunks.wordCount(); ++n)
            out.push_back(chunks.chunkOfWord(n));
        return out;
    }

    qlChunkClass chunks;
};

TEST_F(Chunks, WordsMapToTheChunkHoldingThemClippedToTheUnit) {
    const Page page(
        "<p>lead <span chunk=a>zero one two</span> free <span chunk=' '>blank</span>"
        " <span chunk=b>three <span chunk=c>nested</span></span> four</p>");
    const auto unit = page.find("one two free blank three nested four");
    ASSERT_TRUE(chunks.processRange(unit));
    EXPECT_TRUE(chunks.isChunkModeActive());
    EXPECT_EQ(ChunkTexts(), (std::vector<std::string>{"one two", "three nested"}));
    // one, two, free, blank, three, nested, four: a word in no chunk keeps its place with -1.
    EXPECT_EQ(WordTable(), (std::vector<long>{0, 0, -1, -1, 1, 1, -1}));
    EXPECT_EQ(chunks.chunkOfWord(chunks.wordCount()), -1);
    EXPECT_FALSE(chunks.setCurrentChunk(chunks.chunkCount()));
    EXPECT_TRUE(chunks.setCurrentChunk(1));
    EXPECT_EQ(chunks.getCurrentChunk(), 1);

    // The next unit of the same container works from the kept ranges; a chunk that ends after
    // the unit is kept whole.
    ASSERT_TRUE(chunks.processRange(page.find("zero one two free blank three")));
    EXPECT_TRUE(traced.mentions("same as last"));
    EXPECT_EQ(ChunkTexts(), (std::vector<std::string>{"zero one two", "three nested"}));
    EXPECT_EQ(chunks.getCurrentChunk(), -1);

    chunks.reset();
    EXPECT_EQ(chunks.chunkOfWord(0), -1);
}

TEST_F(Chunks, ChunkingOffOrNoChunkTagsStoresNothing) {
    const Page page("<p>no chunks in <b>this</b> text</p><p><span chunk=a>a b</span></p>");
    ASSERT_TRUE(chunks.processRange(page.find("no chunks")));
    EXPECT_EQ(chunks.chunkCount(), 0);
    EXPECT_FALSE(chunks.isChunkModeActive());
    qlSwitches().setDoChunk(false);
    EXPECT_FALSE(chunks.processRange(page.find("a b")));
    EXPECT_FALSE(chunks.isChunkModeActive());
}

TEST_F(Chunks, NumberedChunksAreChunks) {
    // chunk=1 in the markup, and a chunk number a script set, are chunks like named ones.
    const Page page(
        "<p><span chunk=1>one two</span> <span id=s>three</span> <span chunk=0>four</span></p>");
    page.byId("s")->setAttribute(u"chunk", 2L);
    ASSERT_TRUE(chunks.processRange(page.all()));
    EXPECT_EQ(ChunkTexts(), (std::vector<std::string>{"one two", "three", "four"}));
    EXPECT_EQ(WordTable(), (std::vector<long>{0, 0, 1, 2}));
}

TEST_F(Chunks, TheWordLoopEndsWhenAWordStartStopsAdvancing) {
    const Page page("<p><span chunk=a>one two three</span> four five</p>");
    ASSERT_TRUE(chunks.processRange(page.all()));
    ASSERT_EQ(WordTable(), (std::vector<long>{0, 0, 0, -1, -1}));
    // The moves of the word loop are the last ones; one that does not move the start (the
    // third word's here) ends the table there instead of entering a word twice.
    html::Faults::ResetCounts();
    ASSERT_TRUE(chunks.processRange(page.all()));
    const long moves = html::Faults::Calls(html::Op::RangeMoveStart);
    html::ScopedFault fault(html::Op::RangeMoveStart, moves - 2, html::FaultMode::Fail);
    ASSERT_TRUE(chunks.processRange(page.all()));
    EXPECT_TRUE(html::Faults::Fired());
    EXPECT_EQ(WordTable(), (std::vector<long>{0, 0, 0}));
}

TEST_F(Chunks, SixHundredChunksHaveNoLimit) {
    std::string html = "<p>";
    for (int i = 0; i < 600; ++i)
        html += "<span chunk=c>w" + std::to_string(i) + " x</span> ";
    html += "</p>";
    const Page page(html);
    ASSERT_TRUE(chunks.processRange(page.all()));
    EXPECT_EQ(chunks.chunkCount(), 600);
    ASSERT_EQ(chunks.wordCount(), 1200);
    EXPECT_EQ(chunks.chunkOfWord(1198), 599);
    EXPECT_EQ(chunks.chunkOfWord(1199), 599);
}

}  // namespace
}  // namespace vl::htmlctrl::testing
