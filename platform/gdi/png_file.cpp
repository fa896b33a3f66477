/*
 * Streams cairo's PNG encoding of a surface into a new file through a write callback, and places
 * the file only once cairo reports success.
 */
#include "platform/gdi/png_file.h"

#include <unistd.h>

#include <cerrno>

#include "platform/win/new_file.h"

namespace vl::gdi::detail {

namespace {

cairo_status_t WriteToFile(void* closure, const unsigned char* data, unsigned int length) {
    const int fd = *static_cast<const int*>(closure);
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        // An interrupted write is repeated; a short one moves data and length on and goes round
        // again.
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return CAIRO_STATUS_WRITE_ERROR;
        data += written;
        length -= static_cast<unsigned int>(written);
    }
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

bool WritePng(cairo_surface_t* surface, const std::filesystem::path& path) {
    auto file = win::NewFile::Create(path);
    if (!file) return false;
    int fd = file->fd();
    if (cairo_surface_write_to_png_stream(surface, WriteToFile, &fd) != CAIRO_STATUS_SUCCESS)
        return false;  // the new file goes with `file`
    auto placed = std::move(*file).Place();
    // The descriptor is taken out and closed here so that an error reported by close still turns
    // the answer to false.
    return placed.has_value() && ::close(placed->release()) == 0;
}

}  // namespace vl::gdi::detail
