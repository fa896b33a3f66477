// Small picture files made by the tests: GIF through giflib, BMP, ICO and CUR written byte by
// byte (their layouts are a few fixed headers), PNG through the module's own writer.
// Header-only: a test's helpers live beside its tests.
#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/gdi/image.h"
#include "platform/win/machine.h"
#include "platform/win/paths.h"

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

namespace fixture_detail {

inline int AppendToBytes(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

inline void Put16(Bytes& b, int v) {
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}

inline void Put32(Bytes& b, std::uint32_t v) {
    Put16(b, int(v & 0xFFFF));
    Put16(b, int(v >> 16));
}

inline void Check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(what);
}

}  // namespace fixture_detail

// MakeGif: a GIF through giflib. MakeBmp: a 24-bit BMP, bottom-up as usual, `pixel(x, y)` giving
// each colour. MakeIconFile: an icon (type 1) or cursor (type 2) file with one 32-bit image and its
// AND mask (pixels with alpha 0 are masked out). MakePng: a PNG of the image through the module's
// writer. WriteFixture: bytes written to a file of the test's machine root; answers its path.

inline Bytes MakeGif(const GifSpec& spec) {
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, fixture_detail::AppendToBytes, &error);
    fixture_detail::Check(gif != nullptr, "EGifOpen");
    EGifSetGifVersion(gif, true);

    int colours = 2;
    while (colours < int(spec.palette.size()))
        colours *= 2;
    std::vector<GifColorType> table(std::size_t(colours), GifColorType{0, 0, 0});
    for (std::size_t i = 0; i < spec.palette.size(); ++i) {
        table[i] = {spec.palette[i].r, spec.palette[i].g, spec.palette[i].b};
    }
    ColorMapObject* map = GifMakeMapObject(colours, table.data());
    fixture_detail::Check(EGifPutScreenDesc(gif, spec.width, spec.height, 8, 0, map) == GIF_OK,
                          "screen");
    if (spec.loopCount) {
        const GifByteType loop[] = {1, GifByteType(*spec.loopCount & 0xFF),
                                    GifByteType(*spec.loopCount >> 8)};
        fixture_detail::Check(EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
                                  EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK &&
                                  EGifPutExtensionBlock(gif, 3, loop) == GIF_OK &&
                                  EGifPutExtensionTrailer(gif) == GIF_OK,
                              "loop");
    }
    for (const GifFrameSpec& frame : spec.frames) {
        GraphicsControlBlock control{};
        control.DisposalMode = frame.disposal;
        control.DelayTime = frame.delayCentiseconds;
        control.TransparentColor = frame.transparent;
        GifByteType extension[4];
        const std::size_t length = EGifGCBToExtension(&control, extension);
        fixture_detail::Check(
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) == GIF_OK,
            "control");
        fixture_detail::Check(EGifPutImageDesc(gif, frame.left, frame.top, frame.width,
                                               frame.height, frame.interlaced, nullptr) == GIF_OK,
                              "frame");
        // An interlaced frame's rows go out in four passes.
        constexpr int kStart[] = {0, 4, 2, 1};
        constexpr int kStep[] = {8, 8, 4, 2};
        std::vector<int> rows;
        for (int pass = 0; pass < (frame.interlaced ? 4 : 1); ++pass) {
            const int start = frame.interlaced ? kStart[pass] : 0;
            const int step = frame.interlaced ? kStep[pass] : 1;
            for (int y = start; y < frame.height; y += step)
                rows.push_back(y);
        }
        std::vector<GifPixelType> row(std::size_t(frame.width));
        for (int y : rows) {
            std::copy_n(frame.indexes.begin() + std::ptrdiff_t(y) * frame.width, frame.width,
                        row.begin());
            fixture_detail::Check(EGifPutLine(gif, row.data(), frame.width) == GIF_OK, "line");
        }
    }
    fixture_detail::Check(EGifCloseFile(gif, &error) == GIF_OK, "close");
    GifFreeMapObject(map);
    return out;
}

inline Bytes MakeBmp(int width, int height, Rgba (*pixel)(int x, int y)) {
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    const std::uint32_t imageBytes = std::uint32_t(rowBytes * height);
    Bytes b{'B', 'M'};
    fixture_detail::Put32(b, 14 + 40 + imageBytes);
    fixture_detail::Put32(b, 0);
    fixture_detail::Put32(b, 14 + 40);
    fixture_detail::Put32(b, 40);
    fixture_detail::Put32(b, std::uint32_t(width));
    fixture_detail::Put32(b, std::uint32_t(height));
    fixture_detail::Put16(b, 1);
    fixture_detail::Put16(b, 24);
    for (int i = 0; i < 6; ++i)
        fixture_detail::Put32(b, i == 1 ? imageBytes : 0);
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const Rgba p = pixel(x, y);
            b.insert(b.end(), {p.b, p.g, p.r});
        }
        b.resize(b.size() + std::size_t(rowBytes - width * 3), 0);
    }
    return b;
}

inline Bytes MakeIconFile(int type, int width, int height, int hotX, int hotY,
                          const std::vector<Rgba>& pixels) {
    const int maskRowBytes = (width + 31) / 32 * 4;
    const std::uint32_t dibBytes = std::uint32_t(40 + width * height * 4 + maskRowBytes * height);
    Bytes b;
    fixture_detail::Put16(b, 0);
    fixture_detail::Put16(b, type);
    fixture_detail::Put16(b, 1);
    b.push_back(std::uint8_t(width));
    b.push_back(std::uint8_t(height));
    b.push_back(0);  // colour count
    b.push_back(0);
    fixture_detail::Put16(b, type == 2 ? hotX : 1);  // planes for an icon, hot spot x for a cursor
    fixture_detail::Put16(b, type == 2 ? hotY : 32);
    fixture_detail::Put32(b, dibBytes);
    fixture_detail::Put32(b, 6 + 16);
    // The image: a DIB header whose height counts the colour rows and the mask rows.
    fixture_detail::Put32(b, 40);
    fixture_detail::Put32(b, std::uint32_t(width));
    fixture_detail::Put32(b, std::uint32_t(height * 2));
    fixture_detail::Put16(b, 1);
    fixture_detail::Put16(b, 32);
    for (int i = 0; i < 6; ++i)
        fixture_detail::Put32(b, 0);
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const Rgba p = pixels[std::size_t(y * width + x)];
            b.insert(b.end(), {p.b, p.g, p.r, p.a});
        }
    }
    for (int y = height - 1; y >= 0; --y) {
        Bytes row(std::size_t(maskRowBytes), 0);
        for (int x = 0; x < width; ++x) {
            if (pixels[std::size_t(y * width + x)].a == 0)
                row[std::size_t(x / 8)] |= std::uint8_t(0x80 >> (x % 8));
        }
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

inline std::u16string WriteFixture(const char* name, const Bytes& bytes) {
    const std::filesystem::path file = win::Machine::Root() / name;
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return win::FromHostPath(file);
}

inline Bytes MakePng(const Image& image) {
    const std::u16string path = WriteFixture("made.png", {});
    fixture_detail::Check(image.SaveAsPng(win::ToHostPath(path)), "png");
    std::ifstream in(win::ToHostPath(path), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

}  // namespace vl::gdi::testing
