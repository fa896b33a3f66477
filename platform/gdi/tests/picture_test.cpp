// Picture files: GIF animations, PNG, BMP, icons and cursors, and what damaged files give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/text.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/picture.h"
#include "platform/gdi/tests/picture_fixtures.h"
#include "platform/gdi/tests/review.h"
#include "platform/testing/process_memory.h"

namespace vl::gdi::testing::picture {
namespace {

constexpr Rgba kClear{0, 0, 0, 0};
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kWhite{255, 255, 255, 255};

// The picture's pixels as letters (r, g, b, w, '.' transparent, '?' anything else).
std::vector<std::string> Letters(const Image& image) {
    std::vector<std::string> rows;
    for (int y = 0; y < image.height(); ++y) {
        std::string row;
        for (int x = 0; x < image.width(); ++x) {
            const Rgba p = image.At(x, y);
            row += p.a == 0      ? '.'
                   : p == kRed   ? 'r'
                   : p == kGreen ? 'g'
                   : p == kBlue  ? 'b'
                   : p == kWhite ? 'w'
                                 : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

// A 4 x 4 animation: a red square, a green one over it (index 3 transparent) that is removed
// afterwards, and a blue one drawn after the green one is taken away; then one that restores.
GifSpec Animation() {
    GifSpec spec;
    spec.width = 4;
    spec.height = 4;
    spec.palette = {kWhite, kRed, kGreen, kBlue};
    spec.loopCount = 0;
    spec.frames.push_back({0, 0, 4, 4, std::vector<std::uint8_t>(16, 1), 10, 1, -1});
    spec.frames.push_back({1, 1, 2, 2, {2, 3, 3, 2}, 20, 2, 3});
    spec.frames.push_back({2, 2, 2, 2, {3, 3, 3, 3}, 0, 3, -1, true});
    spec.frames.push_back({0, 0, 1, 1, {0}, 5, 1, -1});
    return spec;
}

TEST(Gif, AnAnimationGivesEveryFrameAsItShowsWithItsDelay) {
    const PictureResult result = DecodePicture(MakeGif(Animation()));
    ASSERT_TRUE(result.ok()) << result.failure().detail;
    const Picture& picture = result.value();
    EXPECT_EQ(picture.format, PictureFormat::kGif);
    EXPECT_EQ(picture.size, (SIZE{4, 4}));
    EXPECT_EQ(picture.loopCount, 0) << "loops for ever";
    ASSERT_EQ(picture.frames.size(), 4u);

    std::vector<int> delays;
    for (const PictureFrame& f : picture.frames)
        delays.push_back(f.delayMs);
    EXPECT_EQ(delays, (std::vector<int>{100, 200, 0, 50}));

    EXPECT_EQ(Letters(*picture.frames[0].image),
              (std::vector<std::string>{"rrrr", "rrrr", "rrrr", "rrrr"}));
    EXPECT_EQ(Letters(*picture.frames[1].image),
              (std::vector<std::string>{"rrrr", "rgrr", "rrgr", "rrrr"}))
        << "the transparent index lets the frame below show";
    EXPECT_EQ(Letters(*picture.frames[2].image),
              (std::vector<std::string>{"rrrr", "r..r", "r.bb", "rrbb"}))
        << "the green frame's area was cleared before the blue one";
    EXPECT_EQ(Letters(*picture.frames[3].image),
              (std::vector<std::string>{"wrrr", "r..r", "r..r", "rrrr"}))
        << "the blue frame asked for the picture before it to come back";
}

TEST(Gif, AStillPictureIsOneFrameWithoutLoopCount) {
    GifSpec spec;
    spec.width = 3;
    spec.height = 1;
    spec.palette = {kRed, kGreen};
    spec.frames.push_back({0, 0, 3, 1, {0, 1, 0}});
    const PictureResult result = DecodePicture(MakeGif(spec));
    ASSERT_TRUE(result.ok()) << result.failure().detail;
    EXPECT_EQ(result->frames.size(), 1u);
    EXPECT_FALSE(result->loopCount.has_value());
    EXPECT_EQ(Letters(result->first()), (std::vector<std::string>{"rgr"}));
}

TEST(Pictures, PngBmpIconAndCursorDecodeWithTheirPixelsAndHotSpot) {
    Image drawn(3, 2);
    drawn.Set(0, 0, kRed);
    drawn.Set(1, 0, kGreen);
    drawn.Set(2, 1, kBlue);
    const PictureResult png = DecodePicture(MakePng(drawn));
    ASSERT_TRUE(png.ok()) << png.failure().detail;
    EXPECT_EQ(png->format, PictureFormat::kPng);
    EXPECT_EQ(Letters(png->first()), (std::vector<std::string>{"rg.", "..b"}));

    const PictureResult bmp = DecodePicture(MakeBmp(3, 2, [](int x, int y) {
        return x == y ? kRed : x > y ? kGreen : kBlue;
    }));
    ASSERT_TRUE(bmp.ok()) << bmp.failure().detail;
    EXPECT_EQ(bmp->format, PictureFormat::kBmp);
    EXPECT_EQ(Letters(bmp->first()), (std::vector<std::string>{"rgg", "brg"}));

    const std::vector<Rgba> pixels{kRed, kClear, kGreen, kBlue};
    const PictureResult icon = DecodePicture(MakeIconFile(1, 2, 2, 0, 0, pixels));
    ASSERT_TRUE(icon.ok()) << icon.failure().detail;
    EXPECT_EQ(icon->format, PictureFormat::kIco);
    EXPECT_EQ(Letters(icon->first()), (std::vector<std::string>{"r.", "gb"}));
    EXPECT_FALSE(icon->hotSpot.has_value());

    const PictureResult cursor = DecodePicture(MakeIconFile(2, 2, 2, 1, 0, pixels));
    ASSERT_TRUE(cursor.ok()) << cursor.failure().detail;
    EXPECT_EQ(cursor->format, PictureFormat::kCur);
    EXPECT_EQ(cursor->hotSpot, (POINT{1, 0}));
    EXPECT_EQ(Letters(cursor->first()), (std::vector<std::string>{"r.", "gb"}));
}

TEST(Pictures, FilesAreFoundByWindowsPathsAndTheirKindByContent) {
    const std::u16string path = WriteFixture("Skin.GIF", MakeGif(Animation()));
    const PictureResult loaded = LoadPicture(path);
    ASSERT_TRUE(loaded.ok()) << loaded.failure().detail;
    EXPECT_EQ(loaded->frames.size(), 4u);

    // A file named .ico that holds a BMP is a BMP.
    const PictureResult renamed =
        LoadPicture(WriteFixture("tray-on.ico", MakeBmp(1, 1, [](int, int) { return kRed; })));
    ASSERT_TRUE(renamed.ok());
    EXPECT_EQ(renamed->format, PictureFormat::kBmp);

    EXPECT_EQ(LoadPicture(path + u".missing").failure().error, PictureError::kNotFound);
    EXPECT_EQ(LoadPicture(WriteFixture("notes.txt", {'h', 'e', 'l', 'l', 'o'})).failure().error,
              PictureError::kUnknownFormat);
    EXPECT_EQ(DecodePicture({}).failure().error, PictureError::kUnknownFormat);
}

struct Sample {
    const char* kind;
    Bytes bytes;
};

std::vector<Sample> Samples() {
    Image image(5, 3);
    for (int x = 0; x < 5; ++x)
        image.Set(x, x % 3, kBlue);
    const std::vector<Rgba> pixels{kRed, kClear, kGreen, kBlue};
    return {
        {"gif", MakeGif(Animation())},
        {"png", MakePng(image)},
        {"bmp", MakeBmp(3, 2, [](int x, int) { return x ? kRed : kBlue; })},
        {"ico", MakeIconFile(1, 2, 2, 0, 0, pixels)},
        {"cur", MakeIconFile(2, 2, 2, 1, 1, pixels)},
    };
}

// Every strict prefix of a good file is a truncated file: each gives an error, never a partial
// picture (and never a crash; the sanitizer build runs this too). A GIF is read as far as its
// frames are whole: a prefix gives an error or the first frames of the file as they are, and the
// file without its trailer gives every frame.
TEST(DamagedPictures, EveryTruncationIsAnErrorOrAGifsWholeFrames) {
    for (const Sample& sample : Samples()) {
        const PictureResult whole = DecodePicture(sample.bytes);
        ASSERT_TRUE(whole.ok()) << sample.kind;
        const bool gif = std::string(sample.kind) == "gif";
        for (std::size_t length = 0; length < sample.bytes.size(); ++length) {
            SCOPED_TRACE(std::string(sample.kind) + " cut to " + std::to_string(length) + " bytes");
            const PictureResult result = DecodePicture(std::span(sample.bytes).first(length));
            if (!gif || !result.ok()) {
                EXPECT_FALSE(result.ok());
                continue;
            }
            ASSERT_LE(result->frames.size(), whole->frames.size());
            for (std::size_t i = 0; i < result->frames.size(); ++i)
                EXPECT_EQ(Letters(*result->frames[i].image), Letters(*whole->frames[i].image));
        }
        if (!gif) continue;
        const PictureResult noTrailer =
            DecodePicture(std::span(sample.bytes).first(sample.bytes.size() - 1));
        ASSERT_TRUE(noTrailer.ok()) << noTrailer.failure().detail;
        EXPECT_EQ(noTrailer->frames.size(), whole->frames.size());
    }
}

// Headers that announce fewer bytes than the fields every header but the core one holds.
TEST(DamagedPictures, BmpHeadersShorterThanTheirFieldsAreRefused) {
    for (std::uint32_t headerSize : {13u, 14u, 15u}) {
        Bytes bmp = {'B', 'M'};
        for (std::uint32_t field : {29u, 0u, 26u, headerSize, 1u, 1u})
            for (int shift = 0; shift < 32; shift += 8)
                bmp.push_back(std::uint8_t(field >> shift));
        bmp.resize(14 + headerSize);
        const PictureResult result = DecodePicture(bmp);
        ASSERT_FALSE(result.ok()) << headerSize;
        EXPECT_EQ(result.failure().error, PictureError::kCorrupt) << headerSize;
    }
}

// Damage anywhere: each byte in turn replaced by a few values. Whatever a decoder makes of it,
// it answers (a picture of the announced size, or an error).
TEST(DamagedPictures, EveryByteDamagedGivesAPictureOrAnErrorNeverACrash) {
    for (const Sample& sample : Samples()) {
        int failures = 0;
        for (std::size_t at = 0; at < sample.bytes.size(); ++at) {
            for (std::uint8_t value : {0x00, 0xFF, 0x80, 0x7F}) {
                Bytes damaged = sample.bytes;
                damaged[at] = value;
                const PictureResult result = DecodePicture(damaged);
                if (!result.ok()) {
                    ++failures;
                    continue;
                }
                ASSERT_FALSE(result->frames.empty()) << sample.kind << " at " << at;
                EXPECT_EQ(result->first().size(), result->size) << sample.kind << " at " << at;
            }
        }
        EXPECT_GT(failures, 0) << sample.kind;
    }
}

TEST(DamagedPictures, HugeAnnouncedSizesAreRefusedBeforeAnythingIsAllocated) {
    GifSpec gif;
    gif.width = 65535;
    gif.height = 65535;
    gif.palette = {kRed, kGreen};
    gif.frames.push_back({0, 0, 1, 1, {0}});

    Bytes bmp = MakeBmp(1, 1, [](int, int) { return kRed; });
    for (std::size_t i : {18, 19, 20, 22, 23, 24})
        bmp[i] = 0x7F;  // 2 G x 2 G pixels

    Image tiny(1, 1);
    Bytes png = MakePng(tiny);
    for (std::size_t i = 16; i < 24; ++i)
        png[i] = i % 4 == 0 ? 0x00 : 0xFF;  // 16 M x 16 M

    // Screens within the picture limit whose decoding would keep more than an animation may:
    // the screen it draws on and each frame as it shows, and what a frame that restores the
    // picture before it saves.
    GifSpec twoFrames;
    twoFrames.width = twoFrames.height = 8192;
    twoFrames.palette = {kRed, kGreen};
    twoFrames.frames = {{0, 0, 1, 1, {0}}, {0, 0, 1, 1, {1}}};
    GifSpec restoring = twoFrames;
    restoring.frames = {{0, 0, 1, 1, {0}, 0, 3}};

    const std::vector<Bytes> files = {MakeGif(gif), bmp, png, MakeGif(twoFrames),
                                      MakeGif(restoring)};
    // The first frame of such a screen alone would take 512 MB: nothing of it may be allocated.
    ASSERT_TRUE(vl::testing::ResetOwnPeakMemory());
    const auto before = vl::testing::ReadOwnMemory();
    ASSERT_TRUE(before);
    for (const Bytes& bytes : files) {
        const PictureResult result = DecodePicture(bytes);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.failure().error, PictureError::kTooLarge) << result.failure().detail;
    }
    const auto after = vl::testing::ReadOwnMemory();
    ASSERT_TRUE(after);
    EXPECT_LT(after->peakResident, before->resident + (16u << 20));
}

TEST(Pictures, AnAnimationDrawnFrameByFrameShowsItsFrames) {
    const PictureResult result = DecodePicture(MakeGif(Animation()));
    ASSERT_TRUE(result.ok());
    auto strip = std::make_shared<Bitmap>(4 * 5, 4, RGB(255, 255, 255));
    DC dc(strip);
    for (std::size_t i = 0; i < result->frames.size(); ++i) {
        dc.DrawImage(*result->frames[i].image, int(i) * 5, 0);
    }
    SaveForReview(*strip, "gif_frames");
    EXPECT_EQ(strip->Pixel(5 + 1, 1), RGB(0, 255, 0));
    EXPECT_EQ(strip->Pixel(10 + 1, 1), RGB(255, 255, 255)) << "the cleared pixel shows the page";
}

}  // namespace
}  // namespace vl::gdi::testing::picture
