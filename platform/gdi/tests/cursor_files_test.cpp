// Cursors and icons from files: decoded with their hot spots, the speech cursors set and
// restored leaving the system cursor table exactly as it was, and damaged files refused.
#include <gtest/gtest.h>

#include "platform/gdi/cursor_files.h"
#include "platform/gdi/tests/picture_fixtures.h"
#include "platform/win/last_error.h"

namespace {

namespace cw = vl::win;
namespace cg = vl::gdi;

// Cursor and icon files are built in memory from these four pixels, written out as fixtures,
// loaded through LoadCursorFromFile or ExtractIcon, and checked through the decoded image behind
// the handle. A failed load gives handle 0 and leaves its reason in the last error. The system
// cursor table is state that the tests share, so the fixture class resets it after each one.
std::vector<cg::Rgba> CursorPixels() {
    return {{0, 0, 0, 255}, {0, 0, 0, 0}, {255, 0, 0, 255}, {0, 0, 255, 255}};
}

class CursorFiles : public ::testing::Test {
protected:
    // The destructor runs even when a failed ASSERT leaves the test body early, so replaced
    // cursors don't reach the next test.
    ~CursorFiles() override { cw::model::ResetSystemCursors(); }
};

TEST_F(CursorFiles, SpeechCursorsSetAndRestoredLeaveTheSystemCursorsExactlyAsTheyWere) {
    const auto before = cw::model::SystemCursors();
    // The program's load: copies of the system cursors and its own from the program folder.
    const std::uint32_t ids[] = {cw::OCR_NORMAL, cw::OCR_IBEAM, cw::OCR_HAND};
    const char* files[] = {"pointer.cur", "beam_speech.cur", "link.cur"};
    std::vector<cw::HCURSOR> saved, speech;
    for (std::size_t i = 0; i < 3; ++i) {
        // A copy keeps the original picture available after the table's entry has been replaced.
        saved.push_back(cw::CopyIcon(cw::LoadCursor(ids[i])));
        // The hot spot's y is the loop index, so the three files differ and a mix-up would show.
        // The last one, 2, is just below the two-row picture and must still come back unchanged.
        const auto path = cg::testing::WriteFixture(
            files[i], cg::testing::MakeIconFile(2, 2, 2, 1, int(i), CursorPixels()));
        speech.push_back(cg::LoadCursorFromFile(path));
        ASSERT_NE(speech.back(), 0u) << cw::GetLastError();
        const auto image = cw::CursorImageOf(speech.back());
        EXPECT_EQ(image->hotSpot, (cw::POINT{1, int(i)}));
        // Pixels are packed as 0xAARRGGBB: opaque red {255, 0, 0, 255} becomes 0xFFFF0000.
        EXPECT_EQ(image->pixels,
                  (std::vector<std::uint32_t>{0xFF000000, 0, 0xFFFF0000, 0xFF0000FF}));
        EXPECT_EQ(image->source, path);
    }
    // Shown twice, as the reading code does; each time with fresh copies that the table takes.
    for (int round = 0; round < 2; ++round)
        for (std::size_t i = 0; i < 3; ++i)
            ASSERT_TRUE(cw::SetSystemCursor(cw::CopyIcon(speech[i]), ids[i]));
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(cw::model::SystemCursor(ids[i]), cw::CursorImageOf(speech[i]));
    // Copies again, because the table takes the handle it is given and the saved ones are
    // destroyed below.
    for (std::size_t i = 0; i < 3; ++i)
        ASSERT_TRUE(cw::SetSystemCursor(cw::CopyIcon(saved[i]), ids[i]));
    EXPECT_EQ(cw::model::SystemCursors(), before);
    for (const auto h : saved)
        EXPECT_TRUE(cw::DestroyCursor(h));
    for (const auto h : speech)
        EXPECT_TRUE(cw::DestroyCursor(h));
}

TEST_F(CursorFiles, IconsHaveTheirMiddleAsHotSpotAndOnlyOneIndex) {
    const auto path = cg::testing::WriteFixture(
        "tray-on.ico", cg::testing::MakeIconFile(1, 2, 2, 0, 0, CursorPixels()));
    const cw::HICON icon = cg::ExtractIcon(path, 0);
    ASSERT_NE(icon, 0u);
    // The middle of a 2 x 2 icon is (1,1), not the (0,0) passed to MakeIconFile.
    EXPECT_EQ(cw::CursorImageOf(icon)->hotSpot, (cw::POINT{1, 1}));
    EXPECT_TRUE(cw::DestroyIcon(icon));
    EXPECT_EQ(cg::ExtractIcon(path, 1), 0u);
    EXPECT_EQ(cw::GetLastError(), cw::ERROR_RESOURCE_NAME_NOT_FOUND);
}

TEST_F(CursorFiles, DamagedOrWrongFilesGiveAnErrorNotACrash) {
    auto good = cg::testing::MakeIconFile(2, 2, 2, 0, 0, CursorPixels());
    // Works on a copy, so each case differs from the good file in one byte only.
    auto damaged = [&](std::size_t at, std::uint8_t byte) {
        auto bytes = good;
        bytes[at] = byte;
        return bytes;
    };
    auto cut = good;
    cut.resize(good.size() - 10);
    struct Case {
        const char* why;
        cg::testing::Bytes bytes;
        LSTATUS error;
    };
    // Offset 2 holds the directory's type and offset 4 its picture count. The six-byte header is
    // followed by a 16-byte entry whose last byte, 6 + 15, is the top byte of the picture's
    // offset; 0x7F there points far beyond the file.
    const Case cases[] = {
        {"not a cursor directory", damaged(2, 7), cw::ERROR_BAD_FORMAT},
        {"no pictures", damaged(4, 0), cw::ERROR_BAD_FORMAT},
        {"a picture past the end", damaged(6 + 15, 0x7F), cw::ERROR_BAD_FORMAT},
        {"cut short", cut, cw::ERROR_BAD_FORMAT},
        {"empty", {}, cw::ERROR_BAD_FORMAT},
        {"a picture of another kind",
         cg::testing::MakeBmp(2, 2,
                              [](int, int) {
                                  return cg::Rgba{1, 2, 3, 255};
                              }),
         cw::ERROR_BAD_FORMAT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Cleared first, so a load that fails without setting an error can't pass on the code left
        // by the previous case.
        cw::SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(cg::LoadCursorFromFile(cg::testing::WriteFixture("bad.cur", c.bytes)), 0u);
        EXPECT_EQ(cw::GetLastError(), c.error);
    }
    EXPECT_EQ(cg::LoadCursorFromFile(u"C:\\nowhere\\pointer.cur"), 0u);
    EXPECT_EQ(cw::GetLastError(), ERROR_FILE_NOT_FOUND);
}

}  // namespace
