// The icon and cursor file formats (".ico" and ".cur"): a directory of pictures of several sizes,
// each a device-independent bitmap (colours, then a one-bit transparency mask) or a PNG stream;
// a cursor's entries carry its hot spot. This decodes the bitmap picture nearest to the standard
// 32 x 32 size into straight (not premultiplied) 0xAARRGGBB pixels.
//
// It reads outside input (files of the program folder, or anyone's), so every count, size and
// offset is checked against the bytes there are: a damaged file is an error, never a crash.
// Standard library only, so that the fuzz target builds it alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/base/hresult.h"

namespace vl::win {

struct IconPicture {
    int width = 0;
    int height = 0;
    int hotSpotX = 0;  // cursors: from the file; icons: the middle
    int hotSpotY = 0;
    bool cursor = false;                // a ".cur" file (type 2) rather than an ".ico" (type 1)
    std::vector<std::uint32_t> pixels;  // width * height, top row first, 0xAARRGGBB
};

// The picture, or nullopt with *error: ERROR_BAD_FORMAT for anything malformed (a header that is
// not an icon directory, no entries, an entry or bitmap reaching past the end, impossible sizes
// or colour depths) and ERROR_NOT_SUPPORTED for a well-formed file holding only pictures this
// does not decode (PNG streams, compressed or 16-bit bitmaps).
std::optional<IconPicture> DecodeIconFile(std::string_view bytes, LSTATUS* error);

}  // namespace vl::win
