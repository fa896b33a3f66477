// The ".cur" and ".ico" decoder: whatever the bytes, it answers without reading past them, and a
// picture it accepts has as many pixels as its size says, within the format's bounds.
// sources: platform/win/icon_file.cpp
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/win/icon_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    LSTATUS error = 0;
    const auto picture = vl::win::DecodeIconFile(
        std::string_view(reinterpret_cast<const char*>(data), size), &error);
    if (picture) {
        if (error != 0 || picture->width < 1 || picture->width > 256 || picture->height < 1 ||
            picture->height > 256 ||
            picture->pixels.size() != std::size_t(picture->width) * std::size_t(picture->height))
            __builtin_trap();
    } else if (error != 11 && error != 50) {
        __builtin_trap();
    }
    return 0;
}
