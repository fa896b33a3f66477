/*
 * Shares a named block of memory between two holders, here a parent and its child process, and
 * checks the errors for requests that cannot be met. The name alone connects the holders: whoever
 * creates it second gets the first one's block.
 */
#include "platform/win/file_mapping.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/testing/child_process.h"

namespace {

using namespace vl::win;
using vl::testing::ChildProcess;

constexpr char16_t kVoiceCell[] = u"qlcomevtvoice";

TEST(FileMapping, ANewMappingIsZeroedAndItsBytesAreTheSameInEveryProcess) {
    const auto cell = FileMapping::Create(kVoiceCell, 1024);
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->AlreadyExisted());
    ASSERT_EQ(cell->Size(), 1024u);
    EXPECT_TRUE(std::all_of(cell->View().begin(), cell->View().end(),
                            [](std::byte b) { return b == std::byte{0}; }));
    cell->Data()[0] = std::byte{'A'};

    // The child reports by its exit code: 1 when it did not get the existing mapping, 2 when size
    // or content differ. Create succeeds here and still sets ERROR_ALREADY_EXISTS, so that code
    // alone is no failure.
    ChildProcess child([] {
        LSTATUS error = ERROR_SUCCESS;
        // An existing mapping keeps its own size, whatever the second creator asks for.
        const auto mine = FileMapping::Create(kVoiceCell, 4, &error);
        if (!mine || !mine->AlreadyExisted() || error != ERROR_ALREADY_EXISTS) return 1;
        if (mine->Size() != 1024 || mine->Data()[0] != std::byte{'A'}) return 2;
        mine->Data()[1023] = std::byte{'Z'};
        return 0;
    });
    EXPECT_EQ(child.Wait(), 0);
    // Offset 1023 is the last byte of the parent's size, far past the 4 bytes the child asked for.
    EXPECT_EQ(cell->Data()[1023], std::byte{'Z'});
    const auto opened = FileMapping::Open(kVoiceCell);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->Size(), 1024u);
}

TEST(FileMapping, BadRequestsGetClearErrors) {
    LSTATUS error = ERROR_SUCCESS;
    // Open does not make a mapping as Create does; with none of this name held, it fails.
    EXPECT_FALSE(FileMapping::Open(kVoiceCell, &error));
    EXPECT_EQ(error, ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(FileMapping::Create(kVoiceCell, 0, &error));
    EXPECT_EQ(error, ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(FileMapping::Create(u"", 4, &error));
    EXPECT_EQ(error, ERROR_INVALID_NAME);
}

}  // namespace
