/*
 * Picks one bitmap out of an icon or cursor directory and turns it into 0xAARRGGBB pixels.
 * DecodeIconFile walks the directory, ReadBitmap checks each bitmap and cuts it into palette,
 * colours and mask, and DecodeBitmap converts the best one. All range checks happen in the first
 * two steps; the decoding step relies on them and indexes without further checks, apart from
 * palette look-ups. Until the pixels are built everything is a view into the caller's bytes, so
 * these must stay alive during the call; the returned picture owns its pixels.
 */
#include "platform/win/icon_file.h"

#include <cstdlib>
#include <limits>

namespace vl::win {
namespace {

constexpr LSTATUS kBadFormat = 11;     // ERROR_BAD_FORMAT
constexpr LSTATUS kNotSupported = 50;  // ERROR_NOT_SUPPORTED
constexpr std::size_t kDirectorySize = 6;
constexpr std::size_t kEntrySize = 16;
constexpr int kMaxSide = 256;

// Little-endian. The caller must have checked that both bytes exist, as operator[] does not. The
// cast to uint8_t comes first because a signed char of 0xF0 would widen to 0xFFFFFFF0 and spoil
// the upper bits.
std::uint32_t U16(std::string_view b, std::size_t at) {
    return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8;
}
std::uint32_t U32(std::string_view b, std::size_t at) {
    return U16(b, at) | U16(b, at + 2) << 16;
}
std::int32_t I32(std::string_view b, std::size_t at) {
    return std::int32_t(U32(b, at));
}

struct IconEntry {
    int hotSpotX = 0, hotSpotY = 0;
    std::string_view data;  // the entry's bytes, checked to lie within the file
};

// The layout of one bitmap picture, every part checked to lie within its entry.
struct BitmapLayout {
    int width = 0, height = 0, bitCount = 0;
    std::string_view palette, colours, mask;  // mask empty: none (32-bit pictures only)
    std::size_t colourStride = 0, maskStride = 0;
};

bool IsPng(std::string_view data) {
    return data.size() >= 8 && data.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8);
}

// Cuts one entry into its parts, in stored order: header, palette, colour rows, mask rows. The
// error starts as malformed, is changed for the two unsupported cases, and becomes 0 only on
// success.
std::optional<BitmapLayout> ReadBitmap(std::string_view data, LSTATUS& error) {
    error = kBadFormat;
    if (data.size() < 40) return std::nullopt;
    const std::uint32_t headerSize = U32(data, 0);
    // The upper bound also keeps the first data.size() - at below from wrapping around; each later
    // subtraction is covered by the check before it.
    if (headerSize < 40 || headerSize > data.size()) return std::nullopt;
    BitmapLayout bmp;
    const std::int32_t width = I32(data, 4), doubledHeight = I32(data, 8);
    bmp.bitCount = int(U16(data, 14));
    const std::uint32_t compression = U32(data, 16), coloursUsed = U32(data, 32);
    // The stored height counts colour and mask rows together, so a picture 32 high says 64 and an
    // odd value is malformed. Limiting both sides to 256 bounds the memory that DecodeBitmap
    // allocates and keeps the size products small.
    if (width <= 0 || width > kMaxSide || doubledHeight <= 0 || doubledHeight % 2 != 0 ||
        doubledHeight / 2 > kMaxSide)
        return std::nullopt;
    bmp.width = width;
    bmp.height = doubledHeight / 2;
    switch (bmp.bitCount) {
        case 1:
        case 4:
        case 8:
        case 24:
        case 32:
            break;
        case 16:
            error = kNotSupported;
            return std::nullopt;
        default:
            return std::nullopt;
    }
    if (compression != 0) {
        error = kNotSupported;
        return std::nullopt;
    }
    std::size_t paletteCount = 0;
    if (bmp.bitCount <= 8) {
        // A count of 0 means the full palette, 256 entries at 8 bits. A smaller count gives a
        // short palette, and PaletteColour answers for the indices beyond it.
        const std::size_t full = std::size_t(1) << bmp.bitCount;
        if (coloursUsed > full) return std::nullopt;
        paletteCount = coloursUsed ? coloursUsed : full;
    }
    // Rows are padded to whole 32-bit words. At 24 bits a row of 17 pixels has 408 bits, or 51
    // bytes, and takes 52; a mask row of 33 pixels takes 8.
    bmp.colourStride = (std::size_t(bmp.width) * std::size_t(bmp.bitCount) + 31) / 32 * 4;
    bmp.maskStride = (std::size_t(bmp.width) + 31) / 32 * 4;
    std::size_t at = headerSize;
    const std::size_t paletteBytes = paletteCount * 4;
    const std::size_t colourBytes = bmp.colourStride * std::size_t(bmp.height);
    const std::size_t maskBytes = bmp.maskStride * std::size_t(bmp.height);
    if (data.size() - at < paletteBytes) return std::nullopt;
    bmp.palette = data.substr(at, paletteBytes);
    at += paletteBytes;
    if (data.size() - at < colourBytes) return std::nullopt;
    bmp.colours = data.substr(at, colourBytes);
    at += colourBytes;
    if (data.size() - at >= maskBytes)
        bmp.mask = data.substr(at, maskBytes);
    else if (bmp.bitCount != 32)
        return std::nullopt;
    error = 0;
    return bmp;
}

// Palette entries are four bytes in the order blue, green, red, unused: 10 20 30 00 (hex) becomes
// 0x302010. The alpha byte stays 0 here and is set by the mask pass of DecodeBitmap.
std::uint32_t PaletteColour(const BitmapLayout& bmp, std::size_t index) {
    if (index * 4 + 4 > bmp.palette.size()) return 0;  // beyond a short palette: black
    const std::string_view p = bmp.palette;
    return std::uint32_t(std::uint8_t(p[index * 4 + 2])) << 16 |
           std::uint32_t(std::uint8_t(p[index * 4 + 1])) << 8 |
           std::uint32_t(std::uint8_t(p[index * 4]));
}

std::vector<std::uint32_t> DecodeBitmap(const BitmapLayout& bmp) {
    std::vector<std::uint32_t> pixels(std::size_t(bmp.width) * std::size_t(bmp.height));
    bool anyAlpha = false;
    for (int y = 0; y < bmp.height; ++y) {
        // Rows are stored from the bottom up.
        const std::string_view row = bmp.colours.substr(
            std::size_t(bmp.height - 1 - y) * bmp.colourStride, bmp.colourStride);
        for (int x = 0; x < bmp.width; ++x) {
            std::uint32_t argb = 0;
            switch (bmp.bitCount) {
                case 32: {
                    const std::size_t at = std::size_t(x) * 4;
                    argb = U32(row, at);
                    anyAlpha = anyAlpha || (argb >> 24) != 0;
                    break;
                }
                case 24: {
                    const std::size_t at = std::size_t(x) * 3;
                    argb = U16(row, at) | std::uint32_t(std::uint8_t(row[at + 2])) << 16;
                    break;
                }
                default: {
                    const int perByte = 8 / bmp.bitCount;
                    const auto byte = std::uint8_t(row[std::size_t(x / perByte)]);
                    // The leftmost pixel sits in the highest bits. At 4 bits, x = 2 reads byte 1
                    // with shift 4, and x = 3 the same byte with shift 0.
                    const int shift = 8 - bmp.bitCount * (x % perByte + 1);
                    argb = PaletteColour(bmp, (byte >> shift) & ((1u << bmp.bitCount) - 1));
                    break;
                }
            }
            pixels[std::size_t(y) * std::size_t(bmp.width) + std::size_t(x)] = argb;
        }
    }
    // A 32-bit picture with an alpha channel keeps it; the others take the mask: a set bit is
    // transparent.
    if (bmp.bitCount == 32 && anyAlpha) return pixels;
    // A 32-bit picture whose alpha bytes are all 0 comes here too, as it would otherwise be wholly
    // invisible. Without a mask every pixel turns opaque.
    for (int y = 0; y < bmp.height; ++y) {
        for (int x = 0; x < bmp.width; ++x) {
            bool transparent = false;
            if (!bmp.mask.empty()) {
                const std::size_t at =
                    std::size_t(bmp.height - 1 - y) * bmp.maskStride + std::size_t(x / 8);
                transparent = (std::uint8_t(bmp.mask[at]) >> (7 - x % 8)) & 1;
            }
            auto& p = pixels[std::size_t(y) * std::size_t(bmp.width) + std::size_t(x)];
            p = transparent ? 0 : (p & 0x00FFFFFF) | 0xFF000000;
        }
    }
    return pixels;
}

}  // namespace

std::optional<IconPicture> DecodeIconFile(std::string_view bytes, LSTATUS* error) {
    LSTATUS ignored = 0;
    LSTATUS& err = error ? *error : ignored;
    err = kBadFormat;
    if (bytes.size() < kDirectorySize) return std::nullopt;
    const std::uint32_t type = U16(bytes, 2), count = U16(bytes, 4);
    if (U16(bytes, 0) != 0 || (type != 1 && type != 2) || count == 0) return std::nullopt;
    // Dividing the bytes left by the entry size ensures that the whole directory is present before
    // the loop reads it.
    if ((bytes.size() - kDirectorySize) / kEntrySize < count) return std::nullopt;
    const bool cursor = type == 2;

    // The bitmap nearest to 32 x 32, the deepest colours among equals.
    std::optional<BitmapLayout> best;
    IconEntry bestEntry;
    int bestScore = std::numeric_limits<int>::max();
    LSTATUS firstProblem = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t at = kDirectorySize + i * kEntrySize;
        const std::uint32_t size = U32(bytes, at + 8), offset = U32(bytes, at + 12);
        // The offset is tested first so that the subtraction cannot wrap. An entry reaching
        // outside the file fails the whole file, even when an earlier one was usable.
        if (offset > bytes.size() || size > bytes.size() - offset) return std::nullopt;
        IconEntry entry{int(U16(bytes, at + 4)), int(U16(bytes, at + 6)),
                        bytes.substr(offset, size)};
        LSTATUS problem = 0;
        std::optional<BitmapLayout> bmp;
        if (IsPng(entry.data))
            problem = kNotSupported;
        else
            bmp = ReadBitmap(entry.data, problem);
        if (!bmp) {
            // A malformed entry replaces an unsupported one noted earlier, never the reverse, so
            // damage is reported whatever the order of entries.
            if (!firstProblem || problem == kBadFormat) firstProblem = problem;
            continue;
        }
        // One pixel of size difference weighs 64, more than the greatest depth of 32, so depth
        // only decides between equal distances. 32 x 32 scores -32 at 32 bits and -8 at 8 bits; 33
        // x 32 at 32 bits scores 32. On a tie the earlier entry stays.
        const int score =
            (std::abs(bmp->width - 32) + std::abs(bmp->height - 32)) * 64 - bmp->bitCount;
        if (score < bestScore) {
            bestScore = score;
            best = bmp;
            bestEntry = entry;
        }
    }
    // Unsupported entries are forgiven once one bitmap was decodable; a malformed one is not.
    if (!best || firstProblem == kBadFormat) {
        err = firstProblem ? firstProblem : kBadFormat;
        return std::nullopt;
    }
    IconPicture picture;
    picture.width = best->width;
    picture.height = best->height;
    picture.cursor = cursor;
    // An icon's entry holds other data in the hot spot fields, so they are read for cursors only.
    picture.hotSpotX = cursor ? bestEntry.hotSpotX : best->width / 2;
    picture.hotSpotY = cursor ? bestEntry.hotSpotY : best->height / 2;
    picture.pixels = DecodeBitmap(*best);
    err = 0;
    return picture;
}

}  // namespace vl::win
