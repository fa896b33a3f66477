// The frames of a page read from a file, as a browser loads them for a page it opened from the
// disk: a frame's src names a file beside the page (a path relative to the page's folder), an
// absolute path, or a file: address; a query or a fragment after it, and %-escapes in it, are
// read as in an address. Other addresses (http:, about: ...) show no page here.
//
// A frame's page is read only when it is a regular file of at most kMaxFramePageBytes, never
// waited on (a pipe) or read without end (a device); the model browser bounds how many frames
// one page loads and how deeply, and shows no page in a frame that would hold itself
// (model_browser.h). A page's place is its file's path with its links resolved, so a frame that
// reaches its own page by another name shows no page either.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "platform/html/browser/model_browser.h"

namespace vl::html::model {

inline constexpr std::size_t kMaxFramePageBytes = 8u << 20;

// The place of a page read from `file`, from which LocalFramePages finds its frames.
std::u16string PlaceOfFile(const std::filesystem::path& file);

FramePages LocalFramePages();

}  // namespace vl::html::model
