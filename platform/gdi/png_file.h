// PNG output of a surface (internal): written beside the target and renamed over it, so a failed
// write leaves no partial file under the target's name.
#pragma once

#include <cairo.h>

#include <filesystem>

namespace vl::gdi::detail {

bool WritePng(cairo_surface_t* surface, const std::filesystem::path& path);

}  // namespace vl::gdi::detail
