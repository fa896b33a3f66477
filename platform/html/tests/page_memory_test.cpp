// The memory of pages that went: one page's worth kept for the next page, all of it given back
// once no page has been built for a while (on the layer's clock), and poisoned while kept in
// sanitizer builds.
#include <gtest/gtest.h>

#include <sanitizer/asan_interface.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/html/document.h"
#include "platform/html/page_arrays.h"
#include "platform/html/parser_arena.h"
#include "platform/html/tree.h"
#include "platform/testing/process_memory.h"
#include "platform/win/clock.h"

namespace vl::html::testing {
namespace {

std::string PageOf(std::size_t bytes) {
    std::string html = "<html><body>";
    for (std::size_t n = 0; html.size() < bytes; ++n)
        html += "<p>Paragraph " + std::to_string(n) + " with <b>bold</b> and <a href=#>a link</a>.";
    return html;
}

std::size_t Resident() {
    return vl::testing::ReadOwnMemory().value().resident;
}

TEST(PageMemory, ADroppedPageIsKeptForTheNextAndGivenBackOnceIdle) {
    win::ScopedVirtualClock clock;
    detail::ReleaseFreedPageMemory();
    const std::string big = PageOf(16 << 20);
    const std::size_t start = Resident();
    std::size_t worth = 0;
    {
        const auto page = Document::Parse(big);
        worth = detail::PageMemoryInUse();
        ASSERT_GT(worth, 16u << 20);
    }
    // One page's worth: the arrays the page held, and those its build used for a while.
    EXPECT_GT(detail::KeptPageMemory(), 0u) << "kept for the next page";
    EXPECT_LE(detail::KeptPageMemory(), 2 * worth);
    // The next page of that size builds in what the first left, and keeps no more when it goes.
    Document::Parse(big);
    EXPECT_LE(detail::KeptPageMemory(), 2 * worth);

    clock->Advance(detail::kPageMemoryIdle - win::Millis(1));
    EXPECT_FALSE(detail::GiveBackIdlePageMemory()) << "not idle yet";
    EXPECT_GT(detail::KeptPageMemory(), 0u);
    clock->Advance(win::Millis(1));
    detail::GiveBackIdlePageMemory();  // unless the module's own thread did it first
    EXPECT_EQ(detail::KeptPageMemory(), 0u);
    EXPECT_EQ(detail::PageMemoryInUse(), 0u);
    const std::size_t end = Resident();
    if (vl::testing::kFreedMemoryLeavesResidentSize) {
        EXPECT_LT(end, start + (32 << 20)) << "resident " << (start >> 20)
                                           << " MB before the page, " << (end >> 20) << " MB after";
    }
}

TEST(PageMemory, TheParsersBlocksAreKeptForTheNextPageFromItsFirstBuild) {
    win::ScopedVirtualClock clock;
    detail::ReleaseFreedPageMemory();
    // No page has been built since memory was given back, yet the blocks the parser freed at the
    // end of this one's parse stay mapped: its own arrays and the next parse use them.
    const auto page = Document::Parse(PageOf(4 << 20));
    EXPECT_GT(detail::KeptPageMemory(), 4u << 20);
    EXPECT_LT(detail::KeptPageMemory(), 256u << 20);
}

// Blocks of sizes on both sides of each size class's bound, and those from malloc, freed and
// taken again in turns: each must hold its whole size without touching another's.
TEST(PageMemory, TheParsersBlocksOfEverySizeHoldTheirBytes) {
    detail::ParserArena arena;
    const std::vector<std::size_t> sizes = {1,    8,    9,     512,   513,   1024,  1025,
                                            4096, 4097, 32767, 32768, 32769, 100000};
    struct Block {
        unsigned char* p;
        std::size_t size;
        unsigned char fill;
    };
    std::vector<Block> blocks;
    const auto take = [&](std::size_t size) {
        const auto fill = static_cast<unsigned char>(blocks.size() + 1);
        auto* p = static_cast<unsigned char*>(arena.Allocate(size));
        std::memset(p, fill, size);
        blocks.push_back({p, size, fill});
    };
    for (int round = 0; round < 3; ++round)
        for (const std::size_t size : sizes)
            take(size);
    for (std::size_t i = 0; i < blocks.size(); i += 2)  // every other one freed, then taken again
        arena.Free(std::exchange(blocks[i].p, nullptr));
    for (const std::size_t size : sizes)
        take(size);
    for (const Block& b : blocks) {
        if (!b.p) continue;
        for (std::size_t i = 0; i < b.size; ++i)
            ASSERT_EQ(b.p[i], b.fill) << "a block of " << b.size << " bytes, at byte " << i;
    }
}

TEST(PageMemory, AViewIntoADroppedPageIsPoisonedInSanitizerBuilds) {
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "only the address sanitizer knows poisoned memory";
#else
    auto page = Document::Parse(PageOf(1 << 20));
    const auto* node = &page->tree()->node(0);
    EXPECT_FALSE(__asan_address_is_poisoned(node));
    page.reset();
    EXPECT_TRUE(__asan_address_is_poisoned(node)) << "kept, not yet used by another page";
    const auto next = Document::Parse(PageOf(1 << 20));
    EXPECT_FALSE(__asan_address_is_poisoned(&next->tree()->node(0)));
#endif
}

}  // namespace
}  // namespace vl::html::testing
