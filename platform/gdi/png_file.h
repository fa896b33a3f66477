// PNG output of a surface (internal): written into a new file beside the target and renamed over
// it (win/new_file.h), so a failed write leaves no partial file under the target's name and
// nothing that stood there, a link included, is written through.
#pragma once

#include <cairo.h>

#include <filesystem>

namespace vl::gdi::detail {

bool WritePng(cairo_surface_t* surface, const std::filesystem::path& path);

}  // namespace vl::gdi::detail
