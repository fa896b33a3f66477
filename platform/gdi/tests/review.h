// Pictures the tests draw are also written to the build's pictures folder, so that a person can
// look at what the assertions check. Small pictures are enlarged (by whole pixels) to be seen.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/gdi/dc.h"

namespace vl::gdi::testing {

inline std::filesystem::path ReviewFolder() {
    std::filesystem::path folder = VL_GDI_REVIEW_DIR;
    std::filesystem::create_directories(folder);
    return folder;
}

inline void SaveForReview(const Bitmap& bitmap, const std::string& name) {
    const int scale = bitmap.width() == 0 ? 1 : std::max(1, 320 / bitmap.width());
    auto shown = std::make_shared<Bitmap>(bitmap.width() * scale, bitmap.height() * scale);
    DC to(shown);
    DC from(std::make_shared<Bitmap>(bitmap.Clone()));
    to.StretchBlt(0, 0, shown->width(), shown->height(), from, 0, 0, bitmap.width(),
                  bitmap.height(), SRCCOPY);
    shown->SaveAsPng(ReviewFolder() / (name + ".png"));
}

}  // namespace vl::gdi::testing
