// Picture files as pages, skins and cursors may hold them, decoded as the painting layer decodes
// them: GIF through giflib; PNG, BMP, ICO and CUR through gdk-pixbuf. Every picture that decodes
// has at least one frame, each of the picture's size; everything else is an error, never a read
// past the input or a decoding that keeps more than its limits allow.
// clang-format off
// sources: platform/gdi/picture.cpp platform/gdi/gif_decoder.cpp platform/gdi/pixbuf_decoder.cpp
// sources: platform/gdi/image.cpp platform/gdi/png_file.cpp platform/gdi/bitmap.cpp
// sources: platform/win/paths.cpp platform/win/machine.cpp platform/base/text.cpp
// sources: platform/win/new_file.cpp platform/win/unique_fd.cpp platform/base/check.cpp
// packages: cairo gdk-pixbuf-2.0
// links: gif acl
// clang-format on
#include <cstdint>
#include <span>

#include "platform/gdi/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const vl::gdi::PictureResult result = vl::gdi::DecodePicture(std::span(data, size));
    if (!result.ok()) return 0;
    if (result->frames.empty()) __builtin_trap();
    for (const vl::gdi::PictureFrame& frame : result->frames) {
        if (!frame.image || frame.image->size() != result->size) __builtin_trap();
    }
    return 0;
}
