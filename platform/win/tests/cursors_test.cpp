// Cursors: ".cur" and ".ico" files decoded with their hot spots, damaged files refused, and the
// system cursor table changed and put back exactly.
#include <gtest/gtest.h>

#include "platform/base/text.h"
#include "platform/win/cursors.h"
#include "platform/win/files.h"
#include "platform/win/icon_file.h"
#include "platform/win/machine.h"
#include "platform/win/tests/icon_bytes.h"

namespace {

namespace w = vl::win;
using w::testing::IconFileBytes;
using w::testing::Picture;
using w::testing::Plain;

// Writes a file into the program folder of the test's machine and answers its path.
std::u16string WriteCursorFile(const std::string& name, const std::string& bytes) {
    const auto path = vl::text::FromUtf8((w::Machine::InstalledProgramFolder() / name).string());
    EXPECT_EQ(w::files::WriteAll(path, bytes), ERROR_SUCCESS);
    return path;
}

TEST(IconFiles, PicturesAreDecodedWithTheirHotSpotsAndTransparency) {
    // A 2 x 2 picture: red, green / blue, and a transparent corner.
    const Picture small{2,
                        2,
                        0,
                        1,
                        0,
                        {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF},
                        {false, false, false, true}};
    auto at = [](Picture p, int bits) {
        p.bitCount = bits;
        return p;
    };
    struct Case {
        const char* why;
        int type;
        std::vector<Picture> pictures;
        int width, hotX, hotY;
        std::vector<std::uint32_t> pixels;  // the first row, or empty to skip
    };
    const Case cases[] = {
        {"1-bit cursor", 2, {Plain(32, 1, 0xFF000000, 5, 7)}, 32, 5, 7, {}},
        {"4-bit icon: the hot spot is the middle",
         1,
         {at(small, 4)},
         2,
         1,
         1,
         {0xFFFF0000, 0xFF00FF00}},
        {"8-bit", 2, {at(small, 8)}, 2, 1, 0, {0xFFFF0000, 0xFF00FF00}},
        {"24-bit", 2, {at(small, 24)}, 2, 1, 0, {0xFFFF0000, 0xFF00FF00}},
        {"32-bit with an alpha channel keeps it",
         2,
         {Picture{2, 1, 32, 0, 0, {0x80102030, 0x00000000}, {}}},
         2,
         0,
         0,
         {0x80102030, 0x00000000}},
        {"32-bit without alpha takes the mask",
         2,
         {Picture{2, 1, 32, 0, 0, {0x00102030, 0x00405060}, {true, false}}},
         2,
         0,
         0,
         {0x00000000, 0xFF405060}},
        {"of 16, 32 and 48 pixels, 32 is taken",
         2,
         {Plain(16, 8, 0xFF000000, 1, 1), Plain(32, 4, 0xFF000000, 2, 2),
          Plain(48, 8, 0xFF000000, 3, 3)},
         32,
         2,
         2,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        LSTATUS error = -1;
        const auto picture = w::DecodeIconFile(IconFileBytes(c.type, c.pictures), &error);
        ASSERT_TRUE(picture) << error;
        EXPECT_EQ(error, ERROR_SUCCESS);
        EXPECT_EQ(picture->width, c.width);
        EXPECT_EQ(picture->hotSpotX, c.hotX);
        EXPECT_EQ(picture->hotSpotY, c.hotY);
        ASSERT_EQ(picture->pixels.size(), std::size_t(picture->width * picture->height));
        if (!c.pixels.empty()) {
            EXPECT_EQ(std::vector<std::uint32_t>(picture->pixels.begin(),
                                                 picture->pixels.begin() + long(c.pixels.size())),
                      c.pixels);
        }
    }
    // The 4-bit picture's transparent corner, bottom right.
    const auto picture = w::DecodeIconFile(IconFileBytes(1, {at(small, 4)}), nullptr);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixels[3], 0u);
    EXPECT_EQ(picture->pixels[2], 0xFF0000FFu);
}

TEST(IconFiles, DamagedFilesAreErrorsNeverCrashes) {
    const std::string good = IconFileBytes(2, {Plain(32, 4, 0xFF000000)});
    auto with = [&](std::size_t at, std::string bytes) {
        std::string b = good;
        b.replace(at, bytes.size(), bytes);
        return b;
    };
    auto u32 = [](std::uint32_t v) {
        std::string s;
        w::testing::PutLE(s, v, 4);
        return s;
    };
    const std::size_t bmp = 6 + 16;  // where the one bitmap starts
    struct Case {
        const char* why;
        std::string bytes;
        LSTATUS error;
    };
    const Case cases[] = {
        {"empty", "", w::ERROR_BAD_FORMAT},
        {"shorter than the directory", good.substr(0, 5), w::ERROR_BAD_FORMAT},
        {"reserved word not 0", with(0, "\x01"), w::ERROR_BAD_FORMAT},
        {"type 3", with(2, "\x03"), w::ERROR_BAD_FORMAT},
        {"no entries", with(4, std::string("\0\0", 2)), w::ERROR_BAD_FORMAT},
        {"more entries than bytes", with(4, "\x09"), w::ERROR_BAD_FORMAT},
        {"an entry past the end", with(6 + 12, u32(0x7FFFFFF0)), w::ERROR_BAD_FORMAT},
        {"an entry longer than the file", with(6 + 8, u32(0xFFFFFFFF)), w::ERROR_BAD_FORMAT},
        {"bitmap header too small", with(bmp, u32(12)), w::ERROR_BAD_FORMAT},
        {"bitmap header larger than the entry", with(bmp, u32(100000)), w::ERROR_BAD_FORMAT},
        {"no width", with(bmp + 4, u32(0)), w::ERROR_BAD_FORMAT},
        {"negative width", with(bmp + 4, u32(0xFFFFFFF0)), w::ERROR_BAD_FORMAT},
        {"odd doubled height", with(bmp + 8, u32(63)), w::ERROR_BAD_FORMAT},
        {"too wide", with(bmp + 4, u32(4096)), w::ERROR_BAD_FORMAT},
        {"7 bits a pixel", with(bmp + 14, "\x07"), w::ERROR_BAD_FORMAT},
        {"a palette larger than the depth allows", with(bmp + 32, u32(17)), w::ERROR_BAD_FORMAT},
        {"pixels cut short", good.substr(0, good.size() - 200), w::ERROR_BAD_FORMAT},
        {"16 bits a pixel", with(bmp + 14, "\x10"), w::ERROR_NOT_SUPPORTED},
        {"compressed", with(bmp + 16, u32(1)), w::ERROR_NOT_SUPPORTED},
        {"only a PNG picture", with(bmp, "\x89PNG\r\n\x1a\n"), w::ERROR_NOT_SUPPORTED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        LSTATUS error = 0;
        EXPECT_FALSE(w::DecodeIconFile(c.bytes, &error));
        EXPECT_EQ(error, c.error);
    }
    const auto bad = WriteCursorFile("bad.cur", with(2, "\x03"));
    EXPECT_EQ(w::LoadCursorFromFile(bad), 0u);
    EXPECT_EQ(w::GetLastError(), w::ERROR_BAD_FORMAT);
    EXPECT_EQ(w::LoadCursorFromFile(bad + u".missing"), 0u);
    EXPECT_EQ(w::GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(w::ExtractIcon(bad + u".missing", 0), 0u);
}

class SystemCursors : public ::testing::Test {
protected:
    ~SystemCursors() override { w::model::ResetSystemCursors(); }
};

TEST_F(SystemCursors, SpeechCursorsSetAndRestoredLeaveTheTableExactlyAsItWas) {
    const auto before = w::model::SystemCursors();
    // The program's load: copies of the system cursors, and its own from files.
    const std::uint32_t ids[] = {w::OCR_NORMAL, w::OCR_IBEAM, w::OCR_HAND};
    std::vector<w::HCURSOR> saved, speech;
    for (const auto id : ids) {
        saved.push_back(w::CopyIcon(w::LoadCursor(id)));
        speech.push_back(w::LoadCursorFromFile(
            WriteCursorFile("speech" + std::to_string(id) + ".cur",
                            IconFileBytes(2, {Plain(32, 1, 0xFF000000, 3, 4)}))));
        ASSERT_NE(speech.back(), 0u);
    }
    // Show the speech set: fresh copies, which SetSystemCursor takes.
    for (std::size_t i = 0; i < 3; ++i) {
        const w::HCURSOR copy = w::CopyIcon(speech[i]);
        ASSERT_TRUE(w::SetSystemCursor(copy, ids[i]));
        EXPECT_EQ(w::CursorImageOf(copy), nullptr) << "the copy was taken and destroyed";
        EXPECT_NE(w::CursorImageOf(speech[i]), nullptr) << "the loaded cursor stays";
        EXPECT_EQ(w::model::SystemCursor(ids[i]), w::CursorImageOf(speech[i]));
    }
    EXPECT_EQ(w::CursorImageOf(w::LoadCursor(w::IDC_ARROW))->hotSpot, (w::POINT{3, 4}))
        << "the system arrow's handle shows the new picture";
    EXPECT_NE(w::model::SystemCursors(), before);
    // Restore from the saved copies.
    for (std::size_t i = 0; i < 3; ++i)
        ASSERT_TRUE(w::SetSystemCursor(w::CopyIcon(saved[i]), ids[i]));
    EXPECT_EQ(w::model::SystemCursors(), before);
    for (const auto h : saved)
        EXPECT_TRUE(w::DestroyCursor(h));
    for (const auto h : speech)
        EXPECT_TRUE(w::DestroyCursor(h));
    EXPECT_FALSE(w::DestroyCursor(speech[0]));
    EXPECT_EQ(w::GetLastError(), w::ERROR_INVALID_CURSOR_HANDLE);
}

TEST_F(SystemCursors, HandlesAndTheScreenPointer) {
    const w::HCURSOR arrow = w::LoadCursor(w::IDC_ARROW);
    ASSERT_NE(arrow, 0u);
    EXPECT_EQ(w::LoadCursor(w::IDC_ARROW), arrow) << "one shared handle";
    EXPECT_TRUE(w::DestroyCursor(arrow));
    EXPECT_NE(w::CursorImageOf(arrow), nullptr) << "a system cursor is never destroyed";
    EXPECT_EQ(w::LoadCursor(12345), 0u);
    EXPECT_EQ(w::GetLastError(), w::ERROR_RESOURCE_NAME_NOT_FOUND);

    const w::HCURSOR copy = w::CopyIcon(arrow);
    EXPECT_FALSE(w::SetSystemCursor(copy, 99)) << "no such system cursor";
    EXPECT_EQ(w::GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_NE(w::CursorImageOf(copy), nullptr) << "a refused handle is left alone";
    EXPECT_FALSE(w::SetSystemCursor(0x1234, w::OCR_NORMAL));
    EXPECT_EQ(w::CopyIcon(0x1234), 0u);

    const auto icon = w::ExtractIcon(
        WriteCursorFile("tray-on.ico", IconFileBytes(1, {Plain(16, 4, 0xFF00FF00)})), 0);
    ASSERT_NE(icon, 0u);
    EXPECT_EQ(w::CursorImageOf(icon)->hotSpot, (w::POINT{8, 8}));
    EXPECT_TRUE(w::DestroyIcon(icon));

    EXPECT_EQ(w::ScreenMousePointer(), w::kMousePointerDefault);
    w::SetScreenMousePointer(w::kMousePointerHourglass);
    EXPECT_EQ(w::ScreenMousePointer(), w::kMousePointerHourglass);
}

}  // namespace
