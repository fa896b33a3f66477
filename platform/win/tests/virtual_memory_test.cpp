/*
 * Exercises VirtualAlloc and VirtualFree from the caller's side: one test takes a block through
 * zero fill, a refused release and the real one, the other tries arguments that are turned down.
 */
#include "platform/win/virtual_memory.h"

#include <gtest/gtest.h>

#include <cstddef>

#include "platform/win/last_error.h"

namespace {

using namespace vl::win;

TEST(VirtualMemory, BlocksAreZeroFilledAndReleasedByTheirBaseOnce) {
    auto* block = static_cast<std::byte*>(VirtualAlloc(nullptr, 5000, MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(block, nullptr);
    for (std::size_t i = 0; i < 5000; ++i)
        ASSERT_EQ(block[i], std::byte{0}) << i;
    // Marks the last byte, so the check after the refused release can show that the block is still
    // mapped and unchanged.
    block[4999] = std::byte{1};
    EXPECT_FALSE(VirtualFree(block + 16, 0, MEM_RELEASE));  // not the base: left alone
    EXPECT_EQ(GetLastError(), 487);                         // ERROR_INVALID_ADDRESS
    EXPECT_EQ(block[4999], std::byte{1});
    EXPECT_TRUE(VirtualFree(block, 0, MEM_RELEASE));
    EXPECT_FALSE(VirtualFree(block, 0, MEM_RELEASE));
}

TEST(VirtualMemory, OnlyCommittedReadWritePagesAreHandedOut) {
    EXPECT_EQ(VirtualAlloc(nullptr, 0, MEM_COMMIT, PAGE_READWRITE), nullptr);
    EXPECT_EQ(VirtualAlloc(nullptr, 10, MEM_RESERVE, PAGE_READWRITE), nullptr);
    EXPECT_EQ(VirtualAlloc(nullptr, 10, MEM_COMMIT, 0x02), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    void* block = VirtualAlloc(nullptr, 10, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    // MEM_RELEASE works on the whole block and wants size 0, so this block is still there to free
    // below.
    EXPECT_FALSE(VirtualFree(block, 10, MEM_RELEASE));
    EXPECT_TRUE(VirtualFree(block, 0, MEM_RELEASE));
}

}  // namespace
