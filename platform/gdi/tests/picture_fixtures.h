// Small picture files made by the tests: GIF through giflib, BMP, ICO and CUR written byte by
// byte (their layouts are a few fixed headers), PNG through the module's own writer.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/gdi/image.h"

namespace vl::gdi::testing {

using Bytes = std::vector<std::uint8_t>;

struct GifFrameSpec {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<std::uint8_t> indexes;  // width * height colour indexes, row after row
    int delayCentiseconds = 0;
    int disposal = 0;      // 0 unspecified, 1 keep, 2 background, 3 previous
    int transparent = -1;  // colour index that is transparent, -1 none
    bool interlaced = false;
};

struct GifSpec {
    int width = 0, height = 0;
    std::vector<Rgba> palette;  // up to 256 colours
    std::optional<int> loopCount;
    std::vector<GifFrameSpec> frames;
};

Bytes MakeGif(const GifSpec& spec);

// A 24-bit BMP, bottom-up as usual; `pixel(x, y)` gives each colour.
Bytes MakeBmp(int width, int height, Rgba (*pixel)(int x, int y));

// An icon (type 1) or cursor (type 2) file with one 32-bit image and its AND mask; pixels with
// alpha 0 are masked out.
Bytes MakeIconFile(int type, int width, int height, int hotX, int hotY,
                   const std::vector<Rgba>& pixels);

// A PNG of the image, through the module's writer.
Bytes MakePng(const Image& image);

// Writes bytes to a file of the test's machine root and answers its path.
std::u16string WriteFixture(const char* name, const Bytes& bytes);

}  // namespace vl::gdi::testing
