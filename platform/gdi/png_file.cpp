#include "platform/gdi/png_file.h"

#include <cstdio>
#include <system_error>

namespace vl::gdi::detail {

namespace {

cairo_status_t WriteToFile(void* closure, const unsigned char* data, unsigned int length) {
    auto* file = static_cast<std::FILE*>(closure);
    return std::fwrite(data, 1, length, file) == length ? CAIRO_STATUS_SUCCESS
                                                        : CAIRO_STATUS_WRITE_ERROR;
}

}  // namespace

bool WritePng(cairo_surface_t* surface, const std::filesystem::path& path) {
    std::filesystem::path partial = path;
    partial += ".partial";
    std::FILE* file = std::fopen(partial.c_str(), "wbe");  // close on exec
    if (!file) return false;
    const bool written =
        cairo_surface_write_to_png_stream(surface, WriteToFile, file) == CAIRO_STATUS_SUCCESS;
    const bool closed = std::fclose(file) == 0;
    std::error_code ignored;
    if (!written || !closed) {
        std::filesystem::remove(partial, ignored);
        return false;
    }
    std::error_code renamed;
    std::filesystem::rename(partial, path, renamed);
    if (renamed) std::filesystem::remove(partial, ignored);
    return !renamed;
}

}  // namespace vl::gdi::detail
