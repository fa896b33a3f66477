// Small ".cur" and ".ico" files written by the tests: a directory and device-independent
// bitmaps, each picture given as colours and a transparency mask, top row first.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace vl::win::testing {

struct Picture {
    int width = 1;
    int height = 1;
    int bitCount = 32;  // 1, 4, 8 (through a palette of the colours used), 24 or 32
    int hotSpotX = 0, hotSpotY = 0;
    std::vector<std::uint32_t> colours;  // 0xAARRGGBB; alpha is written only at 32 bits
    std::vector<bool> transparent;       // empty: nothing transparent
};

inline void PutLE(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xFF);
}

// The bitmap of one picture: header, palette, colour rows and mask rows, bottom row first.
inline std::string Bitmap(const Picture& p) {
    std::vector<std::uint32_t> palette;
    if (p.bitCount <= 8)
        for (const auto c : p.colours)
            if (std::find(palette.begin(), palette.end(), c & 0xFFFFFF) == palette.end())
                palette.push_back(c & 0xFFFFFF);
    std::string out;
    PutLE(out, 40, 4);
    PutLE(out, std::uint32_t(p.width), 4);
    PutLE(out, std::uint32_t(p.height * 2), 4);
    PutLE(out, 1, 2);
    PutLE(out, std::uint32_t(p.bitCount), 2);
    PutLE(out, 0, 4);  // no compression
    PutLE(out, 0, 4);
    PutLE(out, 0, 4);
    PutLE(out, 0, 4);
    PutLE(out, std::uint32_t(palette.size()), 4);
    PutLE(out, 0, 4);
    for (const auto c : palette)
        PutLE(out, c, 4);
    const std::size_t colourStride = (std::size_t(p.width) * std::size_t(p.bitCount) + 31) / 32 * 4;
    for (int y = p.height - 1; y >= 0; --y) {
        std::string row(colourStride, '\0');
        for (int x = 0; x < p.width; ++x) {
            const std::uint32_t c = p.colours[std::size_t(y * p.width + x)];
            if (p.bitCount == 32 || p.bitCount == 24) {
                for (int i = 0; i < p.bitCount / 8; ++i)
                    row[std::size_t(x * p.bitCount / 8 + i)] = char((c >> (8 * i)) & 0xFF);
            } else {
                const auto index = std::uint32_t(
                    std::find(palette.begin(), palette.end(), c & 0xFFFFFF) - palette.begin());
                const int perByte = 8 / p.bitCount;
                const int shift = 8 - p.bitCount * (x % perByte + 1);
                row[std::size_t(x / perByte)] =
                    char(row[std::size_t(x / perByte)] | (index << shift));
            }
        }
        out += row;
    }
    const std::size_t maskStride = (std::size_t(p.width) + 31) / 32 * 4;
    for (int y = p.height - 1; y >= 0; --y) {
        std::string row(maskStride, '\0');
        for (int x = 0; x < p.width && !p.transparent.empty(); ++x)
            if (p.transparent[std::size_t(y * p.width + x)])
                row[std::size_t(x / 8)] = char(row[std::size_t(x / 8)] | (0x80 >> (x % 8)));
        out += row;
    }
    return out;
}

// A whole file: type 2 (cursor) or 1 (icon), one entry per picture.
inline std::string IconFileBytes(int type, const std::vector<Picture>& pictures) {
    std::string out;
    PutLE(out, 0, 2);
    PutLE(out, std::uint32_t(type), 2);
    PutLE(out, std::uint32_t(pictures.size()), 2);
    std::vector<std::string> bitmaps;
    for (const auto& p : pictures)
        bitmaps.push_back(Bitmap(p));
    std::uint32_t offset = 6 + 16 * std::uint32_t(pictures.size());
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const auto& p = pictures[i];
        out += char(p.width & 0xFF);
        out += char(p.height & 0xFF);
        out += char(0);
        out += char(0);
        PutLE(out, std::uint32_t(type == 2 ? p.hotSpotX : 1), 2);
        PutLE(out, std::uint32_t(type == 2 ? p.hotSpotY : p.bitCount), 2);
        PutLE(out, std::uint32_t(bitmaps[i].size()), 4);
        PutLE(out, offset, 4);
        offset += std::uint32_t(bitmaps[i].size());
    }
    for (const auto& b : bitmaps)
        out += b;
    return out;
}

// A square picture of one colour with its top-left pixel transparent.
inline Picture Plain(int side, int bitCount, std::uint32_t colour, int hotX = 0, int hotY = 0) {
    Picture p{side,
              side,
              bitCount,
              hotX,
              hotY,
              std::vector<std::uint32_t>(std::size_t(side * side), colour),
              std::vector<bool>(std::size_t(side * side), false)};
    p.transparent[0] = true;
    return p;
}

}  // namespace vl::win::testing
