// The memory of pages that went: one page's worth kept for the next page, all of it given back
// once no page has been built for a while (on the layer's clock), and poisoned while kept in
// sanitizer builds.
#include <gtest/gtest.h>

#include <malloc.h>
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

// A page's memory serves the next page whatever the sizes of its arrays: kept blocks of a
// megabyte make an array of many megabytes, and that array, freed, makes arrays of other sizes,
// each holding its bytes, without fresh memory from the system.
TEST(PageMemory, KeptRegionsOfOtherSizesAreGatheredIntoTheArraysOfTheNextPage) {
    win::ScopedVirtualClock clock;
    detail::ReleaseFreedPageMemory();
    constexpr std::size_t kMB = 1 << 20;
    detail::PageBuild build;
    std::vector<void*> blocks;
    for (int i = 0; i < 48; ++i) {
        blocks.push_back(detail::AllocateLargeArray(kMB));
        std::memset(blocks.back(), 1, kMB);
    }
    for (void* block : blocks)
        detail::FreeLargeArray(block);
    ASSERT_EQ(detail::KeptPageMemory(), 48 * kMB);
    const std::size_t start = Resident();
    // Each array filled and checked with its own byte; the second is made of pieces of the first.
    const auto fillAndCheck = [](void* p, std::size_t bytes, unsigned char fill) {
        auto* bytesOf = static_cast<unsigned char*>(p);
        std::memset(bytesOf, fill, bytes);
        for (std::size_t i = 0; i < bytes; i += 4096)
            ASSERT_EQ(bytesOf[i], fill) << "at byte " << i << " of " << bytes;
    };
    void* whole = detail::AllocateLargeArray(40 * kMB);
    EXPECT_EQ(detail::KeptPageMemory(), 8 * kMB) << "40 blocks moved into it";
    fillAndCheck(whole, 40 * kMB, 2);
    detail::FreeLargeArray(whole);
    void* first = detail::AllocateLargeArray(30 * kMB);
    void* second = detail::AllocateLargeArray(15 * kMB + 4096);
    fillAndCheck(first, 30 * kMB, 3);
    fillAndCheck(second, 15 * kMB + 4096, 4);
    if (vl::testing::kFreedMemoryLeavesResidentSize) {
        EXPECT_LT(Resident(), start + 8 * kMB)
            << "resident " << (start >> 20) << " MB before, " << (Resident() >> 20) << " MB after";
    }
    detail::FreeLargeArray(first);
    detail::FreeLargeArray(second);
    EXPECT_EQ(detail::PageMemoryInUse(), 0u);
    EXPECT_LE(detail::KeptPageMemory(), 48 * kMB) << "no more than the blocks it took";
#if defined(__SANITIZE_ADDRESS__)
    void* again = detail::AllocateLargeArray(20 * kMB);
    EXPECT_EQ(__asan_region_is_poisoned(again, 20 * kMB), nullptr);
    detail::FreeLargeArray(again);
    EXPECT_TRUE(__asan_address_is_poisoned(again)) << "kept again";
#endif
    detail::ReleaseFreedPageMemory();
}

// The room a page reserves for its nodes, texts and stream is mostly never touched; built in the
// memory a larger page left, where every page is in memory already, the page gives that room
// back, and holds what it would hold built in fresh memory.
TEST(PageMemory, APageBuiltWhereALargerOneWasHoldsNoMoreThanBuiltFresh) {
    if (!vl::testing::kFreedMemoryLeavesResidentSize) GTEST_SKIP() << "resident size not freed";
    win::ScopedVirtualClock clock;
    const std::string html = PageOf(4 << 20);
    const auto held = [&](const std::string* before) {
        if (before) Document::Parse(*before);  // its memory kept for this page
        auto page = Document::Parse(html);
        detail::ReleaseFreedPageMemory();
        malloc_trim(0);
        const std::size_t with = Resident();
        page.reset();
        detail::ReleaseFreedPageMemory();
        malloc_trim(0);
        return with - Resident();
    };
    const std::size_t fresh = held(nullptr);
    const std::string larger = PageOf(12 << 20);
    const std::size_t reused = held(&larger);
    EXPECT_LT(reused, fresh + fresh / 8) << (fresh >> 20) << " MB built fresh, " << (reused >> 20)
                                         << " MB built where a larger page was";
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
