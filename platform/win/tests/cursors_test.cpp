// Cursor handles: pictures shared by copies, the system cursor table changed and put back
// exactly, and SetSystemCursor taking the handle it is given. (Cursor files are read by the
// painting module: platform/gdi/cursor_files.h.)
#include <gtest/gtest.h>

#include "platform/win/cursors.h"

namespace {

namespace w = vl::win;

// Two pixels fill the size of 2 by 1; an image with fewer than its size is refused, as the last
// test shows. The hot spot is the only part that callers choose, so it serves to recognise the
// picture.
w::HCURSOR MadeCursor(int hotX, int hotY) {
    return w::CreateCursorFromImage(
        {u"speech", 2, 1, {hotX, hotY}, std::vector<std::uint32_t>{0xFF000000, 0x00000000}});
}

// The table of system cursors outlives a test, so it is reset after each one, also when an ASSERT
// ends the test with the arrow replaced.
class SystemCursors : public ::testing::Test {
protected:
    ~SystemCursors() override { w::model::ResetSystemCursors(); }
};

TEST_F(SystemCursors, ASetAndRestoredTableIsExactlyAsItWasAndSetTakesItsHandle) {
    const auto before = w::model::SystemCursors();
    // A copy is saved, not the arrow's own handle: that one shows whatever the table holds, and
    // would show the new picture after the change.
    const w::HCURSOR saved = w::CopyIcon(w::LoadCursor(w::IDC_ARROW));
    const w::HCURSOR speech = MadeCursor(3, 4);
    ASSERT_NE(speech, 0u);
    // SetSystemCursor destroys the handle it takes. It is given a copy, so that speech stays valid
    // for the comparison below.
    const w::HCURSOR copy = w::CopyIcon(speech);
    ASSERT_TRUE(w::SetSystemCursor(copy, w::OCR_NORMAL));
    EXPECT_EQ(w::CursorImageOf(copy), nullptr) << "taken and destroyed";
    EXPECT_EQ(w::model::SystemCursor(w::OCR_NORMAL), w::CursorImageOf(speech));
    EXPECT_EQ(w::CursorImageOf(w::LoadCursor(w::IDC_ARROW))->hotSpot, (w::POINT{3, 4}))
        << "the system arrow's handle shows the new picture";
    // Again a copy is handed over, which leaves saved to be destroyed by the test.
    ASSERT_TRUE(w::SetSystemCursor(w::CopyIcon(saved), w::OCR_NORMAL));
    EXPECT_EQ(w::model::SystemCursors(), before);
    EXPECT_TRUE(w::DestroyCursor(saved));
    EXPECT_TRUE(w::DestroyCursor(speech));
    EXPECT_FALSE(w::DestroyCursor(speech));
    EXPECT_EQ(w::GetLastError(), w::ERROR_INVALID_CURSOR_HANDLE);
}

TEST_F(SystemCursors, HandlesAndTheScreenPointer) {
    const w::HCURSOR arrow = w::LoadCursor(w::IDC_ARROW);
    ASSERT_NE(arrow, 0u);
    EXPECT_EQ(w::LoadCursor(w::IDC_ARROW), arrow) << "one shared handle";
    // Destroying a system cursor reports success but does nothing, so the shared handle still has
    // its picture.
    EXPECT_TRUE(w::DestroyCursor(arrow));
    EXPECT_NE(w::CursorImageOf(arrow), nullptr) << "a system cursor is never destroyed";
    EXPECT_EQ(w::LoadCursor(12345), 0u);
    EXPECT_EQ(w::GetLastError(), w::ERROR_RESOURCE_NAME_NOT_FOUND);

    const w::HCURSOR copy = w::CopyIcon(arrow);
    // The handle passes to the table only when the call succeeds; after a refusal it is still the
    // caller's.
    EXPECT_FALSE(w::SetSystemCursor(copy, 99)) << "no such system cursor";
    EXPECT_EQ(w::GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_NE(w::CursorImageOf(copy), nullptr) << "a refused handle is left alone";
    EXPECT_FALSE(w::SetSystemCursor(0x1234, w::OCR_NORMAL));
    EXPECT_EQ(w::GetLastError(), w::ERROR_INVALID_CURSOR_HANDLE);
    EXPECT_EQ(w::CopyIcon(0x1234), 0u);
    // A size of 2 by 2 needs four pixels and only one is given.
    EXPECT_EQ(w::CreateCursorFromImage({u"short", 2, 2, {}, {0xFF000000}}), 0u)
        << "fewer pixels than its size";

    EXPECT_EQ(w::ScreenMousePointer(), w::kMousePointerDefault);
    w::SetScreenMousePointer(w::kMousePointerHourglass);
    EXPECT_EQ(w::ScreenMousePointer(), w::kMousePointerHourglass);
}

}  // namespace
